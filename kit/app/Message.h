#pragma once

// BMessage: a command code (`what`) and named, typed data. Each name holds one
// or more items, all of one type; items of a fixed-size name all have the same
// size. Names keep the order in which they were first added.
//
// Pointers handed out by Find calls (FindString, FindData, GetInfo's name)
// point into the message and stay valid until the message is next changed.
//
// Nested messages (B_MESSAGE_TYPE), entry refs (B_REF_TYPE) and messengers
// (B_MESSENGER_TYPE) are kept in their flattened forms; the Find calls
// rebuild them. Everything stored is valid for its type: AddData and
// ReplaceData check the bytes they are given as Unflatten does.
//
// Scripting: specifiers are B_MESSAGE_TYPE items under "specifiers", each a
// message whose `what` is the specifier kind (AppDefs.h) with a "property"
// string and, by kind, "index", "range" or "name". The current specifier is
// the last one added that has not been popped.
//
// Delivery: the kit's loopers and messengers fill the private delivery block
// when they send and deliver a message; ReturnAddress, SendReply and the other
// delivery calls read it. A copy of a message takes its `what`, its data, its
// current specifier, its return address and whether it is a reply (with the
// message replied to), but never the waiting sender of the original: only the
// delivered message itself can answer a synchronous send.
//
// Thread safety: a message is a value without locks; one thread at a time.

#include <atomic>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class BHandler;
struct entry_ref;

class BMessage {
public:
	uint32 what = 0;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Information about the data.
	// By name: B_NAME_NOT_FOUND when there is no such name. Any out pointer
	// may be null.
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr,
		bool* fixedSize = nullptr) const;
	// The index-th name (in insertion order) among the names of `type`
	// (B_ANY_TYPE: all names); B_BAD_INDEX past the end, B_BAD_TYPE when no
	// name has that type. `nameFound` points into the message.
	status_t GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
		int32* countFound = nullptr) const;
	status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
		int32* countFound = nullptr) const;
	int32 CountNames(type_code type) const; // B_ANY_TYPE counts all names
	bool IsEmpty() const;
	void PrintToStream() const; // to standard output, for debugging

	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty(); // removes all data; keeps `what`

	// Scripting.
	status_t AddSpecifier(const char* property); // B_DIRECT_SPECIFIER
	status_t AddSpecifier(const char* property, int32 index); // B_INDEX_SPECIFIER
	status_t AddSpecifier(const char* property, int32 index, int32 range); // B_RANGE_SPECIFIER
	status_t AddSpecifier(const char* property, const char* name); // B_NAME_SPECIFIER
	status_t AddSpecifier(const BMessage* specifier); // any kind, added as it is
	bool HasSpecifiers() const; // there is a current specifier
	// The current specifier: `index` its position under "specifiers",
	// `specifier` a copy of it, `what` its kind, `property` its property (points
	// into `specifier` when given, else into this message). B_BAD_SCRIPT_SYNTAX
	// when there is none.
	status_t GetCurrentSpecifier(int32* index, BMessage* specifier = nullptr, int32* what = nullptr,
		const char** property = nullptr) const;
	// Makes the previous specifier current; B_BAD_VALUE when none is left.
	status_t PopSpecifier();

	// Delivery and replies. These are defined by the kit's delivery code
	// (MessageDelivery.cpp), beside BLooper and BMessenger.
	BMessenger ReturnAddress() const;
	bool IsSourceWaiting() const; // a synchronous sender waits and no reply went yet
	bool IsSourceRemote() const; // sent from another process
	bool WasDelivered() const;
	bool IsReply() const;
	const BMessage* Previous() const; // for a reply: the message it answers
	status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
	status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr, bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening; the layout is described in Message.cpp.
	ssize_t FlattenedSize() const;
	// B_BAD_VALUE when `size` is smaller than FlattenedSize().
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(std::string* out) const; // replaces *out
	// Replaces the message (what, data, return address, reply token) with the
	// one flattened in exactly `size` bytes. B_NOT_A_MESSAGE for a wrong
	// magic, B_BAD_DATA for any other damage; on error the message is empty.
	status_t Unflatten(const char* data, size_t size);

	// Adding data. B_BAD_TYPE when the name exists with another type,
	// B_BAD_VALUE for a null name or data, a wrong size for the type, or a
	// size other than the name's fixed size.
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddUInt16(const char* name, uint16 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const std::string& string);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, const BMessenger& messenger);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	// `count` is a hint of how many items will follow; it reserves nothing
	// beyond what the first item needs.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);

	// Finding data. B_NAME_NOT_FOUND, B_BAD_TYPE (the name has another type)
	// or B_BAD_INDEX.
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	// The string stays owned by the message.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, std::string* string) const;
	status_t FindString(const char* name, int32 index, std::string* string) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	// Unflattens the nested message into *message (its data replaced).
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	// B_ANY_TYPE matches any type. *data points into the message.
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;

	// Replacing the item at `index` (0 when not given). Errors as for Find,
	// and as for Add for the new value.
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const std::string& string);
	status_t ReplaceString(const char* name, int32 index, const std::string& string);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, const BMessenger& messenger);
	status_t ReplaceMessenger(const char* name, int32 index, const BMessenger& messenger);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes);

	// Whether the name holds an item at `index` of the type.
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasUInt8(const char* name, int32 index = 0) const;
	bool HasUInt16(const char* name, int32 index = 0) const;
	bool HasUInt32(const char* name, int32 index = 0) const;
	bool HasUInt64(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const; // B_ANY_TYPE: any

	// Deepest nesting of messages Unflatten accepts.
	static constexpr int kMaxNesting = 64;

private:
	friend class BMessenger;
	friend class BLooper;
	friend class BApplication;
	friend struct MessageReader; // the flattened-form reader in Message.cpp
	friend class ProcessTransport; // carries the delivery block to other processes

	// One name and its items. Fixed-size items lie back to back in `fixedData`
	// (itemSize bytes each); variable-size items are one string each.
	struct Field {
		std::string name;
		type_code type = 0;
		bool fixedSize = false;
		size_t itemSize = 0;
		std::string fixedData;
		std::vector<std::string> items;

		size_t Count() const { return fixedSize ? fixedData.size() / itemSize : items.size(); }
		const char* Item(size_t index, size_t* size) const;
	};

	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	status_t FindItem(const char* name, type_code type, int32 index, const void** data, size_t* size) const;
	template <typename T> status_t AddValue(const char* name, type_code type, T value);
	template <typename T> status_t FindValue(const char* name, type_code type, int32 index, T* value) const;
	template <typename T> status_t ReplaceValue(const char* name, type_code type, int32 index, T value);
	template <typename T> bool HasValue(const char* name, type_code type, int32 index) const;
	void CopyFrom(const BMessage& other);
	// Ends this object's part in a delivery: answers an abandoned synchronous
	// sender through sAbandonedReplyHook, clears the reply token and flags and
	// drops fOriginal.
	void ReleaseDelivery();
	int32 SpecifierCount() const;

	std::vector<Field> fFields;
	int32 fCurrentSpecifier = -1; // index under "specifiers"; -1: none
	mutable std::string fSpecifierProperty; // backs GetCurrentSpecifier's property

	// Delivery block, filled by BMessenger/BLooper/BApplication.
	BMessenger fReturnAddress; // where replies go; copied with the message
	int32 fReplyToken = -1; // the synchronous sender's reply slot; -1: nobody waits
	bool fReplySent = false;
	bool fIsReply = false;
	bool fDelivered = false;
	std::unique_ptr<BMessage> fOriginal; // the message this one answers (Previous())

	// Called by the destructor, and by operator= before it replaces the
	// content, for a delivered message (fDelivered) whose synchronous sender
	// still waits (fReplyToken >= 0, !fReplySent). The delivery code installs
	// it to answer such a sender with B_NO_REPLY; null: nothing is done.
	static std::atomic<void (*)(BMessage*)> sAbandonedReplyHook;
};
