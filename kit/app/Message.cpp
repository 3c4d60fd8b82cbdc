/*
 * Keeps a message as a list of named, typed fields in insertion order and turns it into a flat
 * byte string and back. The typed add, find and replace calls convert their value to bytes and go
 * through AddData, FindItem and ReplaceData, where names, types, indexes and sizes are checked.
 * Nested messages and specifiers are stored as flattened bytes, so AddMessage flattens and
 * FindMessage parses. Flatten writes numbers big-endian into its output and leaves the fields in
 * host order; Unflatten parses into a temporary and takes over its contents only when all of the
 * input was valid. Delivery state (reply token, reply sent, original message) is not copied with a
 * message and is dropped by ReleaseDelivery.
 */
#include "kit/app/Message.h"

// Flattened form of a message. All framing integers are big-endian; offsets
// are from the start of the message.
//
//   0  uint32  magic 'LXM1'
//   4  uint32  total size in bytes, this header included; equals the size of
//              the buffer the message is read from
//   8  uint32  what
//  12  uint32  flags: bit 0 the message is a reply; other bits are 0
//  16  16 bytes return address (BMessenger's flattened form)
//  32  int32   reply token (-1: no sender waits)
//  36  int32   current specifier (-1: none; else an index under "specifiers")
//  40  uint32  field count
//  44  fields, in insertion order, each:
//        uint32  type code
//        uint32  flags: bit 0 the items have a fixed size; other bits are 0
//        uint32  name length, then the name's bytes (no 0 among them; names
//                are unique within a message)
//        uint32  item count (at least 1)
//        fixed size:    uint32 item size (at least 1), then count * size bytes
//        variable size: per item a uint32 length, then that many bytes
//
// Item bytes: the 2-, 4- and 8-byte numeric types (int16..uint64, float,
// double, pointer) are stored big-endian and held in host order in memory;
// bool, int8 and uint8 are single bytes; strings carry their terminating 0;
// refs and messengers use their own flattened forms (EntryRef.h,
// Messenger.h); nested messages (B_MESSAGE_TYPE) are complete flattened
// messages of this form, nested at most BMessage::kMaxNesting deep. Items of
// any other type are opaque bytes.
//
// The reader (MessageReader::Parse, at the end of this file) checks every
// count and length against the bytes it was given before it uses them, so it
// never reads past the buffer and never allocates more than the input
// accounts for.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "kit/storage/EntryRef.h"
#include "kit/support/ByteOrder.h"

// Atomic because ReleaseDelivery loads it on whichever thread destroys or overwrites a message.
// While it is null, nothing is called for an unanswered message.
std::atomic<void (*)(BMessage*)> BMessage::sAbandonedReplyHook{nullptr};

namespace {

constexpr uint32 kMagic = FourCC("LXM1");
// Four 32-bit words, the 16-byte return address and three more words: 16 + 16 + 12 = 44. Parse
// reads the header by fixed offsets, so a changed layout has to change here, in Flatten and in
// Parse together.
constexpr size_t kHeaderSize = 44;
constexpr uint32 kMessageFlagReply = 1;
constexpr uint32 kFieldFlagFixed = 1;
// An ordinary field name: callers can add, remove or replace this field like any other, so the
// specifier code checks its type and count each time it uses it.
constexpr const char* kSpecifiers = "specifiers";

// The size every item of a numeric type must have; 0 for other types.
size_t ScalarSize(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		// Eight bytes whatever the platform's pointer size, to match the uint64 that AddPointer
		// stores.
		case B_POINTER_TYPE:
			return 8;
		default:
			return 0;
	}
}

// Converts one item between host order and the flattened big-endian order
// (the same operation both ways).
void SwapScalar(type_code type, char* item)
{
	// The item must really have ScalarSize(type) bytes, since the length is not passed in;
	// IsValidItem has established that for stored and parsed items. On a little-endian host the
	// int32 1 goes from 01 00 00 00 to 00 00 00 01. Single bytes and non-numeric types stay as
	// they are.
	size_t size = ScalarSize(type);
	if (B_HOST_IS_LENDIAN && size > 1)
		std::reverse(item, item + size);
}

// Reads forward through a buffer; every read checks the bytes left.
class Reader {
public:
	Reader(const uint8* data, size_t size) : fData(data), fLeft(size) {}

	// When fewer than four bytes are left, neither the position nor *value changes.
	bool Read32(uint32* value)
	{
		if (fLeft < 4)
			return false;
		*value = ReadBigEndian32(fData);
		Skip(4);
		return true;
	}

	// Hands out a pointer into the input instead of a copy, so the result is valid only as long as
	// the caller's buffer. A count of 0 succeeds even at the end of the input.
	bool ReadBytes(size_t count, const uint8** bytes)
	{
		if (fLeft < count)
			return false;
		*bytes = fData;
		Skip(count);
		return true;
	}

	size_t Left() const { return fLeft; }

private:
	// Does no check of its own: a count above fLeft would wrap the unsigned fLeft to a huge value
	// and defeat every later check. Compare with fLeft before calling.
	void Skip(size_t count)
	{
		fData += count;
		fLeft -= count;
	}

	const uint8* fData;
	size_t fLeft;
};

void Append32(std::string& out, uint32 value)
{
	char bytes[4];
	WriteBigEndian32(bytes, value);
	out.append(bytes, 4);
}

} // namespace

// The reader of the flattened form; a friend of BMessage.
struct MessageReader {
	// Parse, ParseField and IsValidItem call each other for nested messages; the depth passed
	// along is what ends that recursion.
	static status_t Parse(const uint8* data, size_t size, int depth, BMessage* out);
	static status_t ParseField(Reader& reader, int depth, std::unordered_set<std::string_view>& names,
		bool keep, BMessage::Field* field, std::string_view* name, uint32* count);
	// Whether `size` bytes are a valid item of `type`; `depth` is the nesting
	// level of the message holding the item.
	static bool IsValidItem(type_code type, const void* data, size_t size, int depth);
};

// Used both for bytes from a flattened message and for bytes handed to AddData and ReplaceData, so
// what gets into a field is also accepted when the flattened message is read back.
bool MessageReader::IsValidItem(type_code type, const void* data, size_t size, int depth)
{
	size_t scalarSize = ScalarSize(type);
	// An exact match is required because SwapScalar reverses ScalarSize(type) bytes without
	// looking at the item's length.
	if (scalarSize != 0)
		return size == scalarSize;
	switch (type) {
		case B_MESSENGER_TYPE:
			return size == BMessenger::kFlattenedSize;
		case B_REF_TYPE: {
			// Unflattens into a throwaway ref just to learn whether the bytes can be read.
			entry_ref ref;
			return ref.UnflattenFrom(data, size) == B_OK;
		}
		case B_MESSAGE_TYPE:
			// Checks the nested message completely but builds nothing, as no output is given. Its
			// own nested messages are checked one level deeper, until Parse refuses a depth above
			// kMaxNesting.
			return Parse(static_cast<const uint8*>(data), size, depth + 1, nullptr) == B_OK;
		default:
			return true;
	}
}

// #pragma mark - fields

const char* BMessage::Field::Item(size_t index, size_t* size) const
{
	// Fixed-size items lie back to back in one string: with an item size of 4, item 2 starts at
	// byte 8. The index is not checked here; callers compare it with Count() first.
	if (fixedSize) {
		*size = itemSize;
		return fixedData.data() + index * itemSize;
	}
	*size = items[index].size();
	// The string keeps a 0 after its last byte, which is not counted in *size. FindString depends
	// on it when a received string item lacks its own.
	return items[index].c_str();
}

// A linear search that returns the first match, which is enough because names are unique. The name
// must not be null; the public methods reject null before they get here. The pointer is valid
// until a field is added or removed.
BMessage::Field* BMessage::FindField(const char* name)
{
	for (Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// The cast is harmless because the other overload only searches and changes nothing.
	return const_cast<BMessage*>(this)->FindField(name);
}

// #pragma mark - construction

BMessage::BMessage() = default;

BMessage::BMessage(uint32 command) : what(command) {}

BMessage::BMessage(const BMessage& other)
{
	CopyFrom(other);
}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	// The copy is made before ReleaseDelivery, which frees fOriginal and with it possibly `other`.
	BMessage copy(other); // other may be owned by this message (Previous())
	// Gives up this message's old delivery first, so a sender still waiting on it is reported
	// through the hook before the contents change. The reply token is not taken from `other`.
	ReleaseDelivery();
	what = copy.what;
	fFields = std::move(copy.fFields);
	fCurrentSpecifier = copy.fCurrentSpecifier;
	fReturnAddress = copy.fReturnAddress;
	fIsReply = copy.fIsReply;
	fOriginal = std::move(copy.fOriginal);
	return *this;
}

BMessage::~BMessage()
{
	ReleaseDelivery();
}

// Leaves out fReplyToken, fReplySent and fDelivered on purpose: if a copy carried them, destroying
// it would report a reply as abandoned while the real message could still be answered. The
// original message is copied deeply, so both messages own theirs.
void BMessage::CopyFrom(const BMessage& other)
{
	what = other.what;
	fFields = other.fFields;
	fCurrentSpecifier = other.fCurrentSpecifier;
	fReturnAddress = other.fReturnAddress;
	fIsReply = other.fIsReply;
	if (other.fOriginal != nullptr)
		fOriginal = std::make_unique<BMessage>(*other.fOriginal);
}

void BMessage::ReleaseDelivery()
{
	// The hook runs only for a delivered message with a token (0 or more) that got no reply. It is
	// called before the fields below are reset, so it still sees the token and the return address.
	if (fDelivered && fReplyToken >= 0 && !fReplySent) {
		void (*hook)(BMessage*) = sAbandonedReplyHook.load();
		if (hook != nullptr)
			hook(this);
	}
	// Resetting the state makes a second call do nothing, as when an assignment is later followed
	// by the destructor.
	fReplyToken = -1;
	fReplySent = false;
	fDelivered = false;
	fOriginal.reset();
}

// #pragma mark - information

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound, bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Each output may be null when the caller does not want it. On an error none of them is
	// written.
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->Count());
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

status_t BMessage::GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
	int32* countFound) const
{
	// The const overload does the search. The caller's pointer is set only on success, and the
	// name it receives still belongs to the message and must not be modified.
	const char* name = nullptr;
	status_t status = GetInfo(type, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
	int32* countFound) const
{
	int32 seen = 0;
	for (const Field& field : fFields) {
		if (type != B_ANY_TYPE && field.type != type)
			continue;
		// The index counts only fields of the wanted type. With fields a (int32), b (string) and c
		// (int32), index 1 for B_INT32_TYPE finds c. A negative index matches nothing and ends in
		// the error below.
		if (seen++ != index)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = int32(field.Count());
		return B_OK;
	}
	// B_BAD_TYPE means that no field has this type; B_BAD_INDEX means that the index is out of
	// range. An empty message asked for B_ANY_TYPE gives B_BAD_INDEX, which is how PrintMessage's
	// loop ends.
	return seen == 0 && type != B_ANY_TYPE ? B_BAD_TYPE : B_BAD_INDEX;
}

int32 BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return int32(fFields.size());
	return int32(std::count_if(fFields.begin(), fFields.end(), [type](const Field& f) { return f.type == type; }));
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

namespace {

std::string FourCCText(uint32 code)
{
	std::string text = "'";
	for (int i = 0; i < 4; i++) {
		char c = char(code >> (24 - 8 * i));
		// Falls back to the decimal number when a byte is not printable ASCII, so the code 5
		// prints as 5. Bytes from 0x80 up are caught whether char is signed (they are negative) or
		// not (they exceed 0x7e).
		if (c < 0x20 || c > 0x7e)
			return std::to_string(code);
		text += c;
	}
	text += '\'';
	return text;
}

// Declared ahead because PrintItem and PrintMessage call each other for nested messages.
void PrintItem(const BMessage& message, const char* name, type_code type, int32 index, int indent);

void PrintMessage(const BMessage& message, int indent)
{
	printf("BMessage(%s) {\n", FourCCText(message.what).c_str());
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			// The width argument pads an empty string, which produces the indentation. Fields of
			// the outermost message start at column 4, those of a message nested in it at column
			// 8.
			printf("%*s%s[%" PRId32 "] = ", indent + 4, "", name, j);
			PrintItem(message, name, type, j, indent + 4);
		}
	}
	printf("%*s}\n", indent, "");
}

void PrintItem(const BMessage& message, const char* name, type_code type, int32 index, int indent)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (message.FindData(name, type, index, &data, &size) != B_OK) {
		printf("?\n");
		return;
	}
	switch (type) {
		case B_BOOL_TYPE:
			printf("bool(%s)\n", *static_cast<const uint8*>(data) != 0 ? "true" : "false");
			return;
		case B_INT32_TYPE: {
			int32 value;
			// Copied out instead of read through a cast pointer, because the bytes in a field need
			// not be aligned for the type.
			memcpy(&value, data, sizeof(value));
			printf("int32(%" PRId32 ")\n", value);
			return;
		}
		case B_INT64_TYPE: {
			int64 value;
			memcpy(&value, data, sizeof(value));
			printf("int64(%" PRId64 ")\n", value);
			return;
		}
		case B_FLOAT_TYPE: {
			float value;
			memcpy(&value, data, sizeof(value));
			printf("float(%g)\n", double(value));
			return;
		}
		case B_DOUBLE_TYPE: {
			double value;
			memcpy(&value, data, sizeof(value));
			printf("double(%g)\n", value);
			return;
		}
		case B_STRING_TYPE:
			printf("string(\"%s\")\n", static_cast<const char*>(data));
			return;
		case B_REF_TYPE: {
			entry_ref ref;
			message.FindRef(name, index, &ref);
			printf("entry_ref(\"%s\")\n", ref.Path().c_str());
			return;
		}
		case B_MESSAGE_TYPE: {
			BMessage nested;
			message.FindMessage(name, index, &nested);
			// Passes the indentation of the item itself, so the nested closing brace lines up with
			// the line that opened it.
			PrintMessage(nested, indent);
			return;
		}
		// Types without a case above, among them the 8- and 16-bit integers and the unsigned ones,
		// show only their type code and size.
		default:
			printf("%s, %zd bytes\n", FourCCText(type).c_str(), size);
			return;
	}
}

} // namespace

void BMessage::PrintToStream() const
{
	PrintMessage(*this, 0);
	fflush(stdout);
}

// #pragma mark - removing

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			fFields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || size_t(index) >= field->Count())
		return B_BAD_INDEX;
	// A field never stays behind without items: the flattened form demands a count of at least 1,
	// and Parse would refuse the whole message otherwise.
	if (field->Count() == 1)
		return RemoveName(name);
	// Fixed-size items are cut out as a byte range: item 2 of size 4 is bytes 8 to 11. Later items
	// move down by one index in both layouts.
	if (field->fixedSize)
		field->fixedData.erase(size_t(index) * field->itemSize, field->itemSize);
	else
		field->items.erase(field->items.begin() + index);
	return B_OK;
}

// Clears the fields and the specifier position only; `what`, the return address and the delivery
// state stay.
status_t BMessage::MakeEmpty()
{
	fFields.clear();
	fCurrentSpecifier = -1;
	return B_OK;
}

// #pragma mark - adding, finding, replacing

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32 count)
{
	// B_ANY_TYPE is a wildcard for searches, so no field may have it as its type. Null data is
	// accepted only with a length of 0.
	if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0) || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	size_t size = size_t(numBytes);
	const char* bytes = data != nullptr ? static_cast<const char*>(data) : "";
	Field* field = FindField(name);
	if (field != nullptr) {
		// For an existing field its own layout decides: isFixedSize and count are ignored, the
		// type must match, and in a fixed-size field the length must equal that of the first item.
		if (field->type != type)
			return B_BAD_TYPE;
		if (field->fixedSize && size != field->itemSize)
			return B_BAD_VALUE;
	} else if (isFixedSize && size == 0) {
		// A fixed item size of 0 is invalid in the flattened form. Empty items are possible only
		// in variable-size fields.
		return B_BAD_VALUE;
	}
	// Checked before the field is created, so a refused item leaves the message unchanged, with no
	// empty field in it. Depth 0 stands for this message, so a nested message is checked at depth
	// 1.
	if (!MessageReader::IsValidItem(type, bytes, size, 0))
		return B_BAD_VALUE;

	if (field == nullptr) {
		field = &fFields.emplace_back();
		field->name = name;
		field->type = type;
		field->fixedSize = isFixedSize;
		field->itemSize = isFixedSize ? size : 0;
		// The count is only a hint for reserving space, and just one item is added per call. The
		// limit of 16 keeps a wildly large hint from reserving much memory: a count of 1000000
		// still reserves 16.
		if (!isFixedSize && count > 1)
			field->items.reserve(std::min<size_t>(size_t(count), 16));
	}
	if (field->fixedSize)
		field->fixedData.append(bytes, size);
	else
		field->items.emplace_back(bytes, size);
	return B_OK;
}

// All find and has calls end up here. The pointer returned goes straight into the field's storage,
// so it is valid only until that field is changed or removed or the message is destroyed. The
// errors are told apart in order: name, type, index.
status_t BMessage::FindItem(const char* name, type_code type, int32 index, const void** data, size_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->Count())
		return B_BAD_INDEX;
	*data = field->Item(size_t(index), size);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	// Found into locals first, so the caller may pass null for either output and neither is
	// touched on an error.
	const void* item;
	size_t size;
	status_t status = FindItem(name, type, index, &item, &size);
	if (status != B_OK)
		return status;
	if (data != nullptr)
		*data = item;
	if (numBytes != nullptr)
		*numBytes = ssize_t(size);
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

// Changes an item that is already there; a missing name or index is an error and adds nothing. An
// item of a variable-size field may change its length, one of a fixed-size field may not.
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
	if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->Count())
		return B_BAD_INDEX;
	size_t size = size_t(numBytes);
	const char* bytes = data != nullptr ? static_cast<const char*>(data) : "";
	if (field->fixedSize && size != field->itemSize)
		return B_BAD_VALUE;
	// The same check as in AddData, made before the old item is overwritten, so a refused value
	// leaves it intact.
	if (!MessageReader::IsValidItem(type, bytes, size, 0))
		return B_BAD_VALUE;
	if (field->fixedSize)
		memcpy(field->fixedData.data() + size_t(index) * size, bytes, size);
	else
		field->items[size_t(index)].assign(bytes, size);
	return B_OK;
}

// Stores the value's bytes in host order; the conversion to big-endian waits until Flatten.
template <typename T> status_t BMessage::AddValue(const char* name, type_code type, T value)
{
	return AddData(name, type, &value, sizeof(T), true);
}

template <typename T> status_t BMessage::FindValue(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	// Protects the memcpy below, which copies sizeof(T) bytes whatever the item's real length is.
	if (size != sizeof(T))
		return B_BAD_DATA;
	memcpy(value, data, sizeof(T));
	return B_OK;
}

template <typename T> status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, T value)
{
	return ReplaceData(name, type, index, &value, sizeof(T));
}

// T plays no part in the lookup, which goes by name, type code and index. That is why the string,
// ref and message versions can pass char.
template <typename T> bool BMessage::HasValue(const char* name, type_code type, int32 index) const
{
	const void* data;
	size_t size;
	return FindItem(name, type, index, &data, &size) == B_OK;
}

// The numeric types share one pattern.
#define LXQ_MESSAGE_SCALAR(Name, Type, Code)                                                       \
	status_t BMessage::Add##Name(const char* name, Type value)                                     \
	{                                                                                              \
		return AddValue<Type>(name, Code, value);                                                  \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, Type* value) const                             \
	{                                                                                              \
		return FindValue<Type>(name, Code, 0, value);                                              \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
	{                                                                                              \
		return FindValue<Type>(name, Code, index, value);                                          \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, Type value)                                 \
	{                                                                                              \
		return ReplaceValue<Type>(name, Code, 0, value);                                           \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
	{                                                                                              \
		return ReplaceValue<Type>(name, Code, index, value);                                       \
	}                                                                                              \
	bool BMessage::Has##Name(const char* name, int32 index) const                                  \
	{                                                                                              \
		return HasValue<Type>(name, Code, index);                                                  \
	}

// The type code must match exactly, with no conversion between numeric types: FindInt32 on a field
// added with AddUInt32 returns B_BAD_TYPE. The forms without an index work on item 0.
LXQ_MESSAGE_SCALAR(Int8, int8, B_INT8_TYPE)
LXQ_MESSAGE_SCALAR(Int16, int16, B_INT16_TYPE)
LXQ_MESSAGE_SCALAR(Int32, int32, B_INT32_TYPE)
LXQ_MESSAGE_SCALAR(Int64, int64, B_INT64_TYPE)
LXQ_MESSAGE_SCALAR(UInt8, uint8, B_UINT8_TYPE)
LXQ_MESSAGE_SCALAR(UInt16, uint16, B_UINT16_TYPE)
LXQ_MESSAGE_SCALAR(UInt32, uint32, B_UINT32_TYPE)
LXQ_MESSAGE_SCALAR(UInt64, uint64, B_UINT64_TYPE)
LXQ_MESSAGE_SCALAR(Float, float, B_FLOAT_TYPE)
LXQ_MESSAGE_SCALAR(Double, double, B_DOUBLE_TYPE)

#undef LXQ_MESSAGE_SCALAR

// A bool is one byte, 0 or 1, whatever the compiler's bool is.
status_t BMessage::AddBool(const char* name, bool value)
{
	return AddValue<uint8>(name, B_BOOL_TYPE, value ? 1 : 0);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	uint8 byte;
	status_t status = FindValue<uint8>(name, B_BOOL_TYPE, index, &byte);
	// Any byte other than 0 reads as true, because IsValidItem checks only the length and a
	// received message may hold other values.
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	return ReplaceValue<uint8>(name, B_BOOL_TYPE, index, value ? 1 : 0);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasValue<uint8>(name, B_BOOL_TYPE, index);
}

// Strings are stored with their terminating 0.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
	// The length comes from the string object, so bytes after an embedded 0 are stored too,
	// although FindString(std::string*) returns only the text before it.
	return AddData(name, B_STRING_TYPE, string.c_str(), ssize_t(string.size() + 1), false);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	// The text returned on success is not a copy: it belongs to the message and must not be used
	// after the field changes.
	if (string == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_STRING_TYPE, index, &data, &size);
	if (status == B_OK)
		*string = static_cast<const char*>(data); // items are 0-terminated in memory
	return status;
}

status_t BMessage::FindString(const char* name, std::string* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	// Copies the text, so the result outlives the message; on an error the caller's string keeps
	// its old value.
	if (status == B_OK)
		string->assign(text);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const std::string& string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const std::string& string)
{
	return ReplaceData(name, B_STRING_TYPE, index, string.c_str(), ssize_t(string.size() + 1));
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasValue<char>(name, B_STRING_TYPE, index);
}

// Pointers are stored as 64-bit integers.
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The address goes through uintptr_t so that a shorter pointer is widened to 64 bits without
	// change. Only the address is stored; the message neither owns nor copies what it points to.
	return AddValue<uint64>(name, B_POINTER_TYPE, uint64(uintptr_t(pointer)));
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == nullptr)
		return B_BAD_VALUE;
	uint64 value;
	status_t status = FindValue<uint64>(name, B_POINTER_TYPE, index, &value);
	if (status == B_OK)
		*pointer = reinterpret_cast<void*>(uintptr_t(value));
	return status;
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceValue<uint64>(name, B_POINTER_TYPE, index, uint64(uintptr_t(pointer)));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasValue<uint64>(name, B_POINTER_TYPE, index);
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
	uint8 bytes[BMessenger::kFlattenedSize];
	messenger.FlattenTo(bytes);
	// Flattened messengers all have the same length, so the field uses the fixed-size layout and
	// carries no length per item.
	return AddData(name, B_MESSENGER_TYPE, bytes, sizeof(bytes), true);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_MESSENGER_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != BMessenger::kFlattenedSize)
		return B_BAD_DATA;
	messenger->UnflattenFrom(static_cast<const uint8*>(data));
	return B_OK;
}

status_t BMessage::ReplaceMessenger(const char* name, const BMessenger& messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, const BMessenger& messenger)
{
	uint8 bytes[BMessenger::kFlattenedSize];
	messenger.FlattenTo(bytes);
	return ReplaceData(name, B_MESSENGER_TYPE, index, bytes, sizeof(bytes));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasValue<char>(name, B_MESSENGER_TYPE, index);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string bytes;
	ref->FlattenTo(bytes);
	// Stored as a variable-size item, since the length depends on the ref. AddData reads the bytes
	// back as a check and answers B_BAD_VALUE when that fails.
	return AddData(name, B_REF_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The bytes are parsed again on each call, so the caller gets its own ref and a failure to
	// parse is returned as the status.
	return ref->UnflattenFrom(data, size);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string bytes;
	ref->FlattenTo(bytes);
	return ReplaceData(name, B_REF_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasValue<char>(name, B_REF_TYPE, index);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Stores a flattened snapshot: later changes to *message do not show up here. Because it is
	// flattened into a separate buffer before anything is added, a message can even be added to
	// itself. Nesting beyond kMaxNesting is refused by AddData with B_BAD_VALUE.
	std::string bytes;
	status_t status = message->Flatten(&bytes);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The bytes may belong to *message's own nested copy; unflatten from a copy.
	std::string bytes(static_cast<const char*>(data), size);
	// Replaces everything in *message, including its `what`. If the item is not found, *message
	// was left untouched by the return above.
	return message->Unflatten(bytes.data(), bytes.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = message->Flatten(&bytes);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasValue<char>(name, B_MESSAGE_TYPE, index);
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	return HasValue<char>(name, type, index);
}

// #pragma mark - specifiers

int32 BMessage::SpecifierCount() const
{
	const Field* field = FindField(kSpecifiers);
	// A field of this name with another type holds no specifiers and counts as none. Parse applies
	// the same rule when it checks the current specifier.
	if (field == nullptr || field->type != B_MESSAGE_TYPE)
		return 0;
	return int32(field->Count());
}

status_t BMessage::AddSpecifier(const char* property)
{
	if (property == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_DIRECT_SPECIFIER);
	specifier.AddString("property", property);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index)
{
	if (property == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_INDEX_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index, int32 range)
{
	if (property == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_RANGE_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	specifier.AddInt32("range", range);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, const char* name)
{
	if (property == nullptr || name == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_NAME_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddString("name", name);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const BMessage* specifier)
{
	status_t status = AddMessage(kSpecifiers, specifier);
	// The specifier added last becomes the current one: after two calls on a new message the index
	// is 1. PopSpecifier then walks back towards the first, so the outermost object is added last.
	if (status == B_OK)
		fCurrentSpecifier = SpecifierCount() - 1;
	return status;
}

bool BMessage::HasSpecifiers() const
{
	// The upper bound matters because the field can be removed or shortened through RemoveName and
	// RemoveData, which do not adjust fCurrentSpecifier.
	return fCurrentSpecifier >= 0 && fCurrentSpecifier < SpecifierCount();
}

status_t BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what, const char** property) const
{
	if (!HasSpecifiers())
		return B_BAD_SCRIPT_SYNTAX;
	// The specifier is unflattened only when something from inside it is wanted; asking for the
	// index alone skips that work.
	if (specifier != nullptr || what != nullptr || property != nullptr) {
		BMessage local;
		// Without a caller's message to fill, the specifier goes into a local one that lasts until
		// the end of this block.
		BMessage* target = specifier != nullptr ? specifier : &local;
		status_t status = FindMessage(kSpecifiers, fCurrentSpecifier, target);
		if (status != B_OK)
			return status;
		const char* text = nullptr;
		if (property != nullptr) {
			if (target->FindString("property", &text) != B_OK)
				return B_BAD_SCRIPT_SYNTAX;
			// The text would die with the local message, so it is kept in this message and stays
			// valid until the next such call overwrites it. When the caller passed `specifier`,
			// the text belongs to that message instead.
			if (specifier == nullptr) {
				fSpecifierProperty = text;
				text = fSpecifierProperty.c_str();
			}
			*property = text;
		}
		if (what != nullptr)
			*what = int32(target->what);
	}
	if (index != nullptr)
		*index = fCurrentSpecifier;
	return B_OK;
}

status_t BMessage::PopSpecifier()
{
	if (!HasSpecifiers())
		return B_BAD_VALUE;
	// Moves the position only; the specifier stays in the field and is still flattened. After the
	// first one (index 0) is popped the index is -1 and HasSpecifiers turns false.
	fCurrentSpecifier--;
	return B_OK;
}

// #pragma mark - flattening

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		// The 16 bytes are the type, the flags, the name length and the item count. One int32
		// field named "a" makes 44 + 16 + 1 + 4 (item size) + 4 (value) = 69 bytes in all. This
		// sum must match what Flatten writes, as the total goes into the header before the fields
		// are written.
		size += 16 + field.name.size();
		if (field.fixedSize) {
			size += 4 + field.fixedData.size();
		} else {
			for (const std::string& item : field.items)
				size += 4 + item.size();
		}
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(std::string* out) const
{
	if (out == nullptr)
		return B_BAD_VALUE;
	size_t total = size_t(FlattenedSize());
	// The total size has to fit its 32-bit header word. Once it does, the name lengths, counts and
	// item sizes below fit as well, being parts of it. A refusal leaves *out as it was.
	if (total > UINT32_MAX)
		return B_BAD_VALUE;
	out->clear();
	out->reserve(total);
	Append32(*out, kMagic);
	Append32(*out, uint32(total));
	Append32(*out, what);
	Append32(*out, fIsReply ? kMessageFlagReply : 0);
	uint8 address[BMessenger::kFlattenedSize];
	fReturnAddress.FlattenTo(address);
	out->append(reinterpret_cast<const char*>(address), sizeof(address));
	// Each negative token is written as -1, since Parse rejects anything lower.
	Append32(*out, uint32(fReplyToken >= 0 ? fReplyToken : -1));
	// An index left over from removed specifiers is written as -1; Parse would refuse an index
	// that is not below the number of specifiers.
	Append32(*out, uint32(HasSpecifiers() ? fCurrentSpecifier : -1));
	Append32(*out, uint32(fFields.size()));

	for (const Field& field : fFields) {
		Append32(*out, field.type);
		Append32(*out, field.fixedSize ? kFieldFlagFixed : 0);
		Append32(*out, uint32(field.name.size()));
		out->append(field.name);
		size_t count = field.Count();
		Append32(*out, uint32(count));
		if (field.fixedSize)
			Append32(*out, uint32(field.itemSize));
		for (size_t i = 0; i < count; i++) {
			size_t size;
			const char* item = field.Item(i, &size);
			if (!field.fixedSize)
				Append32(*out, uint32(size));
			// The item is appended in host order and then swapped inside the output, so the field
			// itself is not touched and a const message can be flattened. The offset is kept
			// instead of a pointer because append may move the buffer.
			size_t start = out->size();
			out->append(item, size);
			SwapScalar(field.type, out->data() + start);
		}
	}
	return B_OK;
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	// The buffer may be larger than needed; bytes after the message are left alone, and the caller
	// has to pass on FlattenedSize() rather than the buffer's size, because Parse wants the two to
	// agree.
	if (buffer == nullptr || size < FlattenedSize())
		return B_BAD_VALUE;
	std::string bytes;
	status_t status = Flatten(&bytes);
	if (status == B_OK)
		memcpy(buffer, bytes.data(), bytes.size());
	return status;
}

// Reads one field into `field`; with `keep` false only checks it. Names
// already seen are in `names`; every view there points into the input.
status_t MessageReader::ParseField(Reader& reader, int depth, std::unordered_set<std::string_view>& names,
	bool keep, BMessage::Field* field, std::string_view* name, uint32* count)
{
	uint32 type, flags, nameLength;
	const uint8* nameBytes;
	// The order counts: each read moves the reader on, and the name's length must be known before
	// its bytes are taken. Unknown flag bits are refused instead of ignored.
	if (!reader.Read32(&type) || !reader.Read32(&flags) || (flags & ~kFieldFlagFixed) != 0
		|| type == B_ANY_TYPE || !reader.Read32(&nameLength) || !reader.ReadBytes(nameLength, &nameBytes))
		return B_BAD_DATA;
	*name = std::string_view(reinterpret_cast<const char*>(nameBytes), nameLength);
	// Duplicates are refused because FindField returns only the first match, and a second field of
	// that name could not be reached. A 0 inside a name would make it unreachable through the
	// const char* calls.
	if (name->find('\0') != std::string_view::npos || !names.insert(*name).second)
		return B_BAD_DATA;
	if (!reader.Read32(count) || *count == 0)
		return B_BAD_DATA;

	field->type = type;
	field->fixedSize = (flags & kFieldFlagFixed) != 0;
	if (field->fixedSize) {
		uint32 itemSize;
		const uint8* bytes;
		// Dividing the bytes left avoids a product that could overflow: with 100 bytes left and an
		// item size of 4, at most 25 items pass. A zero item size is ruled out first, as it would
		// divide by zero.
		if (!reader.Read32(&itemSize) || itemSize == 0 || *count > reader.Left() / itemSize
			|| !reader.ReadBytes(size_t(*count) * itemSize, &bytes))
			return B_BAD_DATA;
		// All items are checked in the input before any are copied, while they are still
		// big-endian; the checks look at lengths and at forms that carry their own byte order.
		for (uint32 i = 0; i < *count; i++) {
			if (!IsValidItem(type, bytes + size_t(i) * itemSize, itemSize, depth))
				return B_BAD_DATA;
		}
		field->itemSize = itemSize;
		if (keep) {
			field->fixedData.assign(reinterpret_cast<const char*>(bytes), size_t(*count) * itemSize);
			// Swaps each item separately; reversing the whole block would also reverse the order
			// of the items.
			for (uint32 i = 0; i < *count; i++)
				SwapScalar(type, field->fixedData.data() + size_t(i) * itemSize);
		}
		return B_OK;
	}

	// Each item needs at least its 4-byte length.
	if (*count > reader.Left() / 4)
		return B_BAD_DATA;
	for (uint32 i = 0; i < *count; i++) {
		uint32 length;
		const uint8* bytes;
		// IsValidItem runs last because `bytes` is set only after both reads succeeded. A length
		// of 0 is allowed for types that accept it.
		if (!reader.Read32(&length) || !reader.ReadBytes(length, &bytes)
			|| !IsValidItem(type, bytes, length, depth))
			return B_BAD_DATA;
		if (keep) {
			std::string& item = field->items.emplace_back(reinterpret_cast<const char*>(bytes), length);
			// Numeric types may also come in a variable-size field, so these items need the swap
			// to host order too.
			SwapScalar(type, item.data());
		}
	}
	return B_OK;
}

// Reads what BMessage::Flatten writes (layout at the top of this file).
// `depth` is 0 for the outermost message. `out`, when given, must be empty
// and receives the message; without it the bytes are only checked.
status_t MessageReader::Parse(const uint8* data, size_t size, int depth, BMessage* out)
{
	// The depth limit bounds the recursion, so deeply nested input cannot exhaust the stack. Four
	// bytes are the least needed to read the magic.
	if (depth > BMessage::kMaxNesting || data == nullptr || size < 4)
		return B_BAD_DATA;
	// A separate error tells data that is something else entirely from a message that is damaged.
	// Inside a field the difference is lost, as ParseField returns B_BAD_DATA for any invalid
	// item.
	if (ReadBigEndian32(data) != kMagic)
		return B_NOT_A_MESSAGE;
	// Both a truncated message and one with extra bytes behind it fail here, so a caller must pass
	// exactly one message.
	if (size < kHeaderSize || ReadBigEndian32(data + 4) != size)
		return B_BAD_DATA;
	uint32 command = ReadBigEndian32(data + 8);
	uint32 flags = ReadBigEndian32(data + 12);
	int32 replyToken = int32(ReadBigEndian32(data + 32));
	int32 currentSpecifier = int32(ReadBigEndian32(data + 36));
	uint32 fieldCount = ReadBigEndian32(data + 40);
	if ((flags & ~kMessageFlagReply) != 0 || replyToken < -1 || currentSpecifier < -1)
		return B_BAD_DATA;

	Reader reader(data + kHeaderSize, size - kHeaderSize);
	std::unordered_set<std::string_view> names;
	uint32 specifierCount = 0;
	// The field count is not trusted for reserving memory: if it is too large, ParseField fails as
	// soon as the input runs out.
	for (uint32 i = 0; i < fieldCount; i++) {
		BMessage::Field scratch;
		// When only checking, the scratch field still receives the type, which the specifier test
		// below needs. The pointer is good for this round only, since the next emplace_back may
		// move the fields. After an error *out holds the fields read so far, so callers should
		// discard it.
		BMessage::Field* field = out != nullptr ? &out->fFields.emplace_back() : &scratch;
		std::string_view name;
		uint32 count;
		status_t status = ParseField(reader, depth, names, out != nullptr, field, &name, &count);
		if (status != B_OK)
			return status;
		if (out != nullptr)
			field->name = name;
		if (name == kSpecifiers && field->type == B_MESSAGE_TYPE)
			specifierCount = count;
	}
	// Bytes left over mean that the field count and the total size disagree.
	if (reader.Left() != 0)
		return B_BAD_DATA;
	// Can be tested only now, when the fields have shown how many specifiers there are. With two
	// specifiers, 0 and 1 are valid; -1 means none is current.
	if (currentSpecifier >= 0 && uint32(currentSpecifier) >= specifierCount)
		return B_BAD_DATA;

	if (out != nullptr) {
		out->what = command;
		out->fIsReply = (flags & kMessageFlagReply) != 0;
		out->fReturnAddress.UnflattenFrom(data + 16);
		out->fReplyToken = replyToken;
		out->fCurrentSpecifier = currentSpecifier;
	}
	return B_OK;
}

status_t BMessage::Unflatten(const char* data, size_t size)
{
	// Parsing into a separate message keeps partly read fields out of this one, and lets `data`
	// point into this message's own storage, as nothing here is released until parsing is done.
	BMessage parsed;
	status_t status = MessageReader::Parse(reinterpret_cast<const uint8*>(data), size, 0, &parsed);
	ReleaseDelivery();
	// A failed call does not keep the old contents: the fields are emptied and the old delivery
	// has been released, while `what` and the return address remain.
	if (status != B_OK) {
		MakeEmpty();
		return status;
	}
	what = parsed.what;
	fFields = std::move(parsed.fFields);
	fCurrentSpecifier = parsed.fCurrentSpecifier;
	fReturnAddress = parsed.fReturnAddress;
	// Set after ReleaseDelivery, which would have reset it. fDelivered stays false here, so
	// destroying the message does not call the hook for this token unless the message is marked as
	// delivered later.
	fReplyToken = parsed.fReplyToken;
	fIsReply = parsed.fIsReply;
	return B_OK;
}
