/*
 * Checks BMessage as a container of typed, named, indexed fields, as a stack of specifiers and as
 * a flattened byte string. Test values are computed from small seeds, so a check rebuilds the
 * expected value from the seed instead of storing it. A table with one row per field type lets the
 * same steps run over every listed type, and a full message built from that table feeds the copy,
 * flatten and print tests. For bad input, a small writer puts the flattened form together by hand,
 * and Unflatten has to refuse it and leave the message empty.
 */
#include "kit/app/Message.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/storage/EntryRef.h"
#include "kit/support/ByteOrder.h"

namespace {

BMessenger MakeMessenger(int32 seed)
{
	BMessenger messenger;
	// Every argument depends on the seed, so different seeds compare unequal: seed 1 gives 1001,
	// 11, 21, false and seed 2 gives 1002, 12, 22, true. The messengers are only stored and
	// compared, not sent to.
	messenger.SetTo(1000 + seed, 10 + seed, 20 + seed, seed % 2 == 0);
	return messenger;
}

entry_ref MakeRef(int32 seed)
{
	entry_ref ref;
	// Nothing here creates the file; the ref has to accept a path whose last part need not exist.
	// EXPECT is used because ASSERT cannot appear in a function that returns a value.
	EXPECT_EQ(ref.SetToPath(("/tmp/lxq-message-test-" + std::to_string(seed)).c_str()), B_OK);
	return ref;
}

BMessage MakeNested(int32 seed)
{
	// The seed goes into `what`, a number and a string, so both the header and the fields of a
	// nested message can be checked.
	BMessage nested(static_cast<uint32>(seed));
	nested.AddInt32("seed", seed);
	nested.AddString("text", "nested " + std::to_string(seed));
	return nested;
}

bool NestedMatches(const BMessage& message, int32 seed)
{
	int32 value;
	const char* text;
	// The order of the && terms matters: value and text have no start value and may be read only
	// after their Find succeeded.
	return message.what == uint32(seed) && message.FindInt32("seed", &value) == B_OK && value == seed
		&& message.FindString("text", &text) == B_OK && text == "nested " + std::to_string(seed);
}

// One row per field type: how to add, find (and compare) and replace a value
// made from a seed.
struct TypeCase {
	// Serves as the row's label and as the name of its field, so tests can pass it to GetInfo and
	// FindData. It has to match the name used inside the row's functions.
	const char* name;
	type_code type;
	std::function<status_t(BMessage&, int32 seed)> add;
	// Index and seed are separate because they part ways: after a replace, index 1 holds the value
	// of seed 5.
	std::function<bool(const BMessage&, int32 index, int32 seed)> holds;
	std::function<status_t(BMessage&, int32 index, int32 seed)> replace;
	std::function<bool(const BMessage&, int32 index)> has;
};

// Builds a row from pointers to the four BMessage members of one type. Since Find exists with and
// without an index, the parameter types here pick the indexed form; T is named at the call so the
// choice is clear.
template <typename T>
TypeCase ScalarCase(const char* name, type_code type, status_t (BMessage::*add)(const char*, T),
	status_t (BMessage::*find)(const char*, int32, T*) const,
	status_t (BMessage::*replace)(const char*, int32, T), bool (BMessage::*has)(const char*, int32) const)
{
	// Seeds 1, 2, 3 and 5 give 4, 7, 10 and 16. These fit in an int8 and are exact in a float, so
	// comparing with == is right for every T.
	auto value = [](int32 seed) { return T(seed * 3 + 1); };
	// The functions capture by copy because they run after ScalarCase has returned. `name` is
	// copied as a pointer, so it must be a string that lasts, such as a literal.
	return {name, type, [=](BMessage& m, int32 seed) { return (m.*add)(name, value(seed)); },
		[=](const BMessage& m, int32 index, int32 seed) {
			T found{};
			return (m.*find)(name, index, &found) == B_OK && found == value(seed);
		},
		[=](BMessage& m, int32 index, int32 seed) { return (m.*replace)(name, index, value(seed)); },
		[=](const BMessage& m, int32 index) { return (m.*has)(name, index); }};
}

// Only the addresses of these elements are used. Taking the seed modulo 16 keeps a non-negative
// seed inside the array.
int gPointees[16];

// Builds the table anew on each call. A row added here is covered by the generic type test and by
// the full message.
std::vector<TypeCase> AllTypes()
{
	std::vector<TypeCase> cases = {
		ScalarCase<int8>("int8", B_INT8_TYPE, &BMessage::AddInt8, &BMessage::FindInt8, &BMessage::ReplaceInt8,
			&BMessage::HasInt8),
		ScalarCase<int16>("int16", B_INT16_TYPE, &BMessage::AddInt16, &BMessage::FindInt16,
			&BMessage::ReplaceInt16, &BMessage::HasInt16),
		ScalarCase<int32>("int32", B_INT32_TYPE, &BMessage::AddInt32, &BMessage::FindInt32,
			&BMessage::ReplaceInt32, &BMessage::HasInt32),
		ScalarCase<int64>("int64", B_INT64_TYPE, &BMessage::AddInt64, &BMessage::FindInt64,
			&BMessage::ReplaceInt64, &BMessage::HasInt64),
		ScalarCase<uint8>("uint8", B_UINT8_TYPE, &BMessage::AddUInt8, &BMessage::FindUInt8,
			&BMessage::ReplaceUInt8, &BMessage::HasUInt8),
		ScalarCase<uint16>("uint16", B_UINT16_TYPE, &BMessage::AddUInt16, &BMessage::FindUInt16,
			&BMessage::ReplaceUInt16, &BMessage::HasUInt16),
		ScalarCase<uint32>("uint32", B_UINT32_TYPE, &BMessage::AddUInt32, &BMessage::FindUInt32,
			&BMessage::ReplaceUInt32, &BMessage::HasUInt32),
		ScalarCase<uint64>("uint64", B_UINT64_TYPE, &BMessage::AddUInt64, &BMessage::FindUInt64,
			&BMessage::ReplaceUInt64, &BMessage::HasUInt64),
		ScalarCase<float>("float", B_FLOAT_TYPE, &BMessage::AddFloat, &BMessage::FindFloat,
			&BMessage::ReplaceFloat, &BMessage::HasFloat),
		ScalarCase<double>("double", B_DOUBLE_TYPE, &BMessage::AddDouble, &BMessage::FindDouble,
			&BMessage::ReplaceDouble, &BMessage::HasDouble),
	};
	// Odd seeds give true and even ones false, so replacing seed 2 with seed 5 really changes the
	// stored value.
	cases.push_back({"bool", B_BOOL_TYPE, [](BMessage& m, int32 seed) { return m.AddBool("bool", seed % 2 == 1); },
		[](const BMessage& m, int32 index, int32 seed) {
			bool found;
			return m.FindBool("bool", index, &found) == B_OK && found == (seed % 2 == 1);
		},
		[](BMessage& m, int32 index, int32 seed) { return m.ReplaceBool("bool", index, seed % 2 == 1); },
		[](const BMessage& m, int32 index) { return m.HasBool("bool", index); }});
	// The length varies with the seed: 1 gives "x1", 3 gives "xxx3" and 5 gives "xxxxx5". A
	// replace from 2 to 5 therefore changes the item's size. The print test relies on "xxx3".
	auto text = [](int32 seed) { return std::string(size_t(seed % 7), 'x') + std::to_string(seed); };
	// Add passes a C string and replace a std::string, so both kinds of argument are used.
	cases.push_back({"string", B_STRING_TYPE,
		[=](BMessage& m, int32 seed) { return m.AddString("string", text(seed).c_str()); },
		[=](const BMessage& m, int32 index, int32 seed) {
			const char* found;
			return m.FindString("string", index, &found) == B_OK && found == text(seed);
		},
		[=](BMessage& m, int32 index, int32 seed) { return m.ReplaceString("string", index, text(seed)); },
		[](const BMessage& m, int32 index) { return m.HasString("string", index); }});
	cases.push_back({"pointer", B_POINTER_TYPE,
		[](BMessage& m, int32 seed) { return m.AddPointer("pointer", &gPointees[seed % 16]); },
		[](const BMessage& m, int32 index, int32 seed) {
			void* found;
			return m.FindPointer("pointer", index, &found) == B_OK && found == &gPointees[seed % 16];
		},
		[](BMessage& m, int32 index, int32 seed) { return m.ReplacePointer("pointer", index, &gPointees[seed % 16]); },
		[](const BMessage& m, int32 index) { return m.HasPointer("pointer", index); }});
	cases.push_back({"messenger", B_MESSENGER_TYPE,
		[](BMessage& m, int32 seed) { return m.AddMessenger("messenger", MakeMessenger(seed)); },
		[](const BMessage& m, int32 index, int32 seed) {
			BMessenger found;
			return m.FindMessenger("messenger", index, &found) == B_OK && found == MakeMessenger(seed);
		},
		[](BMessage& m, int32 index, int32 seed) {
			return m.ReplaceMessenger("messenger", index, MakeMessenger(seed));
		},
		[](const BMessage& m, int32 index) { return m.HasMessenger("messenger", index); }});
	// The paths are compared besides the refs themselves, so the stored ref must also give back
	// the same path.
	cases.push_back({"ref", B_REF_TYPE,
		[](BMessage& m, int32 seed) {
			entry_ref ref = MakeRef(seed);
			return m.AddRef("ref", &ref);
		},
		[](const BMessage& m, int32 index, int32 seed) {
			entry_ref found;
			return m.FindRef("ref", index, &found) == B_OK && found == MakeRef(seed)
				&& found.Path() == MakeRef(seed).Path();
		},
		[](BMessage& m, int32 index, int32 seed) {
			entry_ref ref = MakeRef(seed);
			return m.ReplaceRef("ref", index, &ref);
		},
		[](const BMessage& m, int32 index) { return m.HasRef("ref", index); }});
	// The nested message is a local that is gone after the add, so the outer message must hold its
	// own copy of the content.
	cases.push_back({"message", B_MESSAGE_TYPE,
		[](BMessage& m, int32 seed) {
			BMessage nested = MakeNested(seed);
			return m.AddMessage("message", &nested);
		},
		[](const BMessage& m, int32 index, int32 seed) {
			BMessage found;
			return m.FindMessage("message", index, &found) == B_OK && NestedMatches(found, seed);
		},
		[](BMessage& m, int32 index, int32 seed) {
			BMessage nested = MakeNested(seed);
			return m.ReplaceMessage("message", index, &nested);
		},
		[](const BMessage& m, int32 index) { return m.HasMessage("message", index); }});
	// Uses a type code of the test's own and the default fixed size, so each item, replaced ones
	// included, has to be 8 bytes long.
	cases.push_back({"data", FourCC("RAWT"),
		[](BMessage& m, int32 seed) {
			std::string bytes(8, char(seed));
			return m.AddData("data", FourCC("RAWT"), bytes.data(), ssize_t(bytes.size()));
		},
		[](const BMessage& m, int32 index, int32 seed) {
			const void* data;
			ssize_t size;
			return m.FindData("data", FourCC("RAWT"), index, &data, &size) == B_OK && size == 8
				&& std::string(static_cast<const char*>(data), 8) == std::string(8, char(seed));
		},
		[](BMessage& m, int32 index, int32 seed) {
			std::string bytes(8, char(seed));
			return m.ReplaceData("data", FourCC("RAWT"), index, bytes.data(), 8);
		},
		[](const BMessage& m, int32 index) { return m.HasData("data", FourCC("RAWT"), index); }});
	return cases;
}

// A message holding three items of every type (seeds 1, 2, 3), a specifier
// stack and a message nested two deep.
BMessage MakeFullMessage()
{
	BMessage message(FourCC("Full"));
	for (const TypeCase& c : AllTypes()) {
		for (int32 seed = 1; seed <= 3; seed++)
			EXPECT_EQ(c.add(message, seed), B_OK) << c.name;
	}
	// Nests two deep: the full message holds "middle", which holds a ref and "inner", made from
	// seed 7.
	BMessage inner = MakeNested(7);
	BMessage middle(FourCC("Midl"));
	middle.AddMessage("inner", &inner);
	entry_ref ref = MakeRef(9);
	middle.AddRef("ref", &ref);
	message.AddMessage("middle", &middle);
	// The specifier added last is the current one, so "Size" ends up current at index 1.
	message.AddSpecifier("Text", 0, 5);
	message.AddSpecifier("Size");
	return message;
}

void ExpectFullMessage(const BMessage& message)
{
	EXPECT_EQ(message.what, FourCC("Full"));
	for (const TypeCase& c : AllTypes()) {
		// Items were added for seeds 1 to 3 in order, so the value of a seed sits at index seed -
		// 1.
		for (int32 seed = 1; seed <= 3; seed++)
			EXPECT_TRUE(c.holds(message, seed - 1, seed)) << c.name << " " << seed;
	}
	BMessage middle, inner;
	// A failed ASSERT leaves just this helper; the calling test goes on.
	ASSERT_EQ(message.FindMessage("middle", &middle), B_OK);
	EXPECT_EQ(middle.what, FourCC("Midl"));
	ASSERT_EQ(middle.FindMessage("inner", &inner), B_OK);
	EXPECT_TRUE(NestedMatches(inner, 7));
	entry_ref ref;
	EXPECT_EQ(middle.FindRef("ref", &ref), B_OK);
	EXPECT_EQ(ref, MakeRef(9));
	const char* property;
	int32 index;
	// Outputs that are not wanted may be null.
	EXPECT_EQ(message.GetCurrentSpecifier(&index, nullptr, nullptr, &property), B_OK);
	EXPECT_EQ(index, 1);
	EXPECT_STREQ(property, "Size");
}

std::string Flattened(const BMessage& message)
{
	std::string bytes;
	EXPECT_EQ(message.Flatten(&bytes), B_OK);
	return bytes;
}

} // namespace

TEST(MessageTest, EveryTypeAddsFindsAndReplaces)
{
	for (const TypeCase& c : AllTypes()) {
		SCOPED_TRACE(c.name);
		BMessage message;
		ASSERT_EQ(c.add(message, 1), B_OK);
		ASSERT_EQ(c.add(message, 2), B_OK);
		EXPECT_TRUE(c.holds(message, 0, 1));
		EXPECT_TRUE(c.holds(message, 1, 2));
		EXPECT_TRUE(c.has(message, 1));
		// With two items, index 2 is one past the end.
		EXPECT_FALSE(c.has(message, 2));

		EXPECT_EQ(c.replace(message, 1, 5), B_OK);
		EXPECT_TRUE(c.holds(message, 0, 1));
		EXPECT_TRUE(c.holds(message, 1, 5));
		// Replacing at the index just past the end is an error, not an append.
		EXPECT_EQ(c.replace(message, 2, 5), B_BAD_INDEX);

		type_code type;
		int32 count;
		ASSERT_EQ(message.GetInfo(c.name, &type, &count), B_OK);
		EXPECT_EQ(type, c.type);
		EXPECT_EQ(count, 2);
		const void* data;
		ssize_t size;
		// B_ANY_TYPE finds an item whatever its type, here the second one as raw bytes.
		EXPECT_EQ(message.FindData(c.name, B_ANY_TYPE, 1, &data, &size), B_OK);
	}
}

TEST(MessageTest, IndexesNamesAndRemoval)
{
	BMessage message;
	// Stores 0, 10, 20, 30, so each value tells which index it was added at.
	for (int32 i = 0; i < 4; i++)
		ASSERT_EQ(message.AddInt32("n", i * 10), B_OK);
	int32 value;
	EXPECT_EQ(message.FindInt32("n", 3, &value), B_OK);
	EXPECT_EQ(value, 30);
	// An index equal to the count and a negative one give the same error; an unknown name gives
	// another.
	EXPECT_EQ(message.FindInt32("n", 4, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("n", -1, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.RemoveData("n", 4), B_BAD_INDEX);
	EXPECT_EQ(message.RemoveData("missing"), B_NAME_NOT_FOUND);

	// Removing 10 from index 1 closes the gap, so 20 moves down from index 2 to 1.
	ASSERT_EQ(message.RemoveData("n", 1), B_OK);
	EXPECT_EQ(message.FindInt32("n", 1, &value), B_OK);
	EXPECT_EQ(value, 20);
	// Index 0 is removed three times, as the rest move down each time. Removing the last item also
	// removes the name, which leaves the message empty.
	for (int32 i = 0; i < 3; i++)
		ASSERT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_FALSE(message.HasInt32("n"));
	EXPECT_TRUE(message.IsEmpty());

	message.AddString("s", "one");
	message.AddString("s", "two");
	message.AddInt8("b", 1);
	EXPECT_EQ(message.RemoveName("s"), B_OK);
	EXPECT_EQ(message.RemoveName("s"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	message.what = 42;
	// Clears the fields but keeps `what`.
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, 42u);
}

TEST(MessageTest, TypeAndSizeMismatchesAreRefused)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("n", 1), B_OK);
	ASSERT_EQ(message.AddString("s", "text"), B_OK);
	const char* text;
	int32 value;
	// A name takes its type from its first item; adding, finding or replacing with another type is
	// refused.
	EXPECT_EQ(message.AddString("n", "x"), B_BAD_TYPE);
	EXPECT_EQ(message.AddInt64("n", 1), B_BAD_TYPE);
	EXPECT_EQ(message.FindString("n", &text), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("s", &value), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceString("n", "x"), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceInt32("missing", 1), B_NAME_NOT_FOUND);
	EXPECT_FALSE(message.HasString("n"));

	// Fixed-size names keep one size; known types keep their own size.
	char bytes[8] = {};
	// The first AddData settles the item size of a fixed-size name at 4 bytes, so 8 bytes are
	// refused both as a new item and as a replacement. Passing false for the last argument lets
	// the sizes differ.
	ASSERT_EQ(message.AddData("fixed", FourCC("RAWT"), bytes, 4), B_OK);
	EXPECT_EQ(message.AddData("fixed", FourCC("RAWT"), bytes, 8), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceData("fixed", FourCC("RAWT"), bytes, 8), B_BAD_VALUE);
	ASSERT_EQ(message.AddData("var", FourCC("RAWT"), bytes, 4, false), B_OK);
	EXPECT_EQ(message.AddData("var", FourCC("RAWT"), bytes, 8, false), B_OK);
	// Known types are checked even when given as raw data: 8 bytes are no int32 and no messenger,
	// and 8 zero bytes are no valid nested message or ref.
	EXPECT_EQ(message.AddData("x", B_INT32_TYPE, bytes, 8), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_MESSENGER_TYPE, bytes, 8), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_MESSAGE_TYPE, bytes, 8, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_REF_TYPE, bytes, 8, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", FourCC("RAWT"), bytes, 0, true), B_BAD_VALUE);
	EXPECT_EQ(message.AddData(nullptr, FourCC("RAWT"), bytes, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("x", static_cast<const char*>(nullptr)), B_BAD_VALUE);
	// The refused adds must not leave a field behind, not even an empty one.
	EXPECT_FALSE(message.HasData("x", B_ANY_TYPE));
}

TEST(MessageTest, GetInfoByNameAndIndex)
{
	BMessage message;
	message.AddString("first", "a");
	message.AddInt32("second", 1);
	message.AddInt32("second", 2);
	message.AddString("third", "b");

	type_code type;
	int32 count;
	bool fixedSize;
	ASSERT_EQ(message.GetInfo("second", &type, &count, &fixedSize), B_OK);
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(fixedSize);
	ASSERT_EQ(message.GetInfo("first", &type, &count, &fixedSize), B_OK);
	// Strings differ in length, so their names are not fixed-size.
	EXPECT_FALSE(fixedSize);
	EXPECT_EQ(message.GetInfo("none", &type), B_NAME_NOT_FOUND);

	// Names are listed in the order in which they were first added.
	const char* expected[] = {"first", "second", "third"};
	char* name;
	for (int32 i = 0; i < 3; i++) {
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, expected[i]);
	}
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 3, &name, &type), B_BAD_INDEX);
	// With a type given, the index counts just the names of that type: "first" is string 0 and
	// "third" is string 1, with "second" passed over.
	ASSERT_EQ(message.GetInfo(B_STRING_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "third");
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 2, &name, &type), B_BAD_INDEX);
	// No name of the type at all gives B_BAD_TYPE; some names but too high an index gives
	// B_BAD_INDEX.
	EXPECT_EQ(message.GetInfo(B_DOUBLE_TYPE, 0, &name, &type), B_BAD_TYPE);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
}

TEST(MessageTest, SpecifiersPushAndPop)
{
	BMessage message(B_GET_PROPERTY);
	EXPECT_FALSE(message.HasSpecifiers());
	int32 index, what;
	// With no specifiers, asking for the current one and popping fail with different errors. The
	// same pair is checked again after the last pop.
	EXPECT_EQ(message.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(message.PopSpecifier(), B_BAD_VALUE);

	// The arguments pick the kind: a string makes a name specifier, one number an index, two a
	// range, and none a direct one. Other kinds, such as the reverse range below, are passed as a
	// ready message.
	ASSERT_EQ(message.AddSpecifier("Window", "Main"), B_OK);
	ASSERT_EQ(message.AddSpecifier("View", 3), B_OK);
	ASSERT_EQ(message.AddSpecifier("Text", 2, 4), B_OK);
	ASSERT_EQ(message.AddSpecifier("Size"), B_OK);
	BMessage reverse(B_REVERSE_RANGE_SPECIFIER);
	reverse.AddString("property", "BackgroundHilite");
	reverse.AddInt32("index", 9);
	reverse.AddInt32("range", 4);
	ASSERT_EQ(message.AddSpecifier(&reverse), B_OK);

	struct Expected {
		int32 what;
		const char* property;
		const char* field; // an int32 or string field the specifier carries
	} expected[] = {
		{B_REVERSE_RANGE_SPECIFIER, "BackgroundHilite", "range"},
		{B_DIRECT_SPECIFIER, "Size", nullptr},
		{B_RANGE_SPECIFIER, "Text", "range"},
		{B_INDEX_SPECIFIER, "View", "index"},
		{B_NAME_SPECIFIER, "Window", "name"},
	};
	for (int32 i = 0; i < 5; i++) {
		SCOPED_TRACE(i);
		ASSERT_TRUE(message.HasSpecifiers());
		BMessage specifier;
		const char* property;
		ASSERT_EQ(message.GetCurrentSpecifier(&index, &specifier, &what, &property), B_OK);
		// Five specifiers have indexes 0 to 4, so the current one is 4 at first and goes down by
		// one with each pop.
		EXPECT_EQ(index, 4 - i);
		EXPECT_EQ(what, expected[i].what);
		EXPECT_STREQ(property, expected[i].property);
		if (expected[i].field != nullptr) {
			EXPECT_TRUE(specifier.HasData(expected[i].field, B_ANY_TYPE));
		}
		if (i == 1) {
			// The state of the stack travels with the message.
			BMessage copy;
			// Both temporary strings live until the end of the full expression, so the pointer
			// stays valid during the call. One pop has been done by now, so the copy must report
			// index 3.
			ASSERT_EQ(copy.Unflatten(Flattened(message).data(), Flattened(message).size()), B_OK);
			EXPECT_EQ(copy.GetCurrentSpecifier(&index, nullptr, &what), B_OK);
			EXPECT_EQ(index, 3);
			EXPECT_EQ(what, B_DIRECT_SPECIFIER);
		}
		EXPECT_EQ(message.PopSpecifier(), B_OK);
	}
	EXPECT_FALSE(message.HasSpecifiers());
	EXPECT_EQ(message.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(message.PopSpecifier(), B_BAD_VALUE);
}

TEST(MessageTest, CopiesAreIndependent)
{
	BMessage original = MakeFullMessage();
	BMessage copy(original);
	ExpectFullMessage(copy);
	copy.ReplaceInt32("int32", 0, 99);
	copy.RemoveName("string");
	// Changing and removing fields of the copy must leave the original whole.
	ExpectFullMessage(original);

	BMessage assigned(1);
	assigned.AddBool("stale", true);
	// Assignment replaces the old content and does not merge with it, so "stale" has to vanish.
	assigned = original;
	EXPECT_FALSE(assigned.HasBool("stale"));
	EXPECT_EQ(Flattened(assigned), Flattened(original));
}

TEST(MessageTest, FlattenRoundTrip)
{
	BMessage message = MakeFullMessage();
	std::string bytes = Flattened(message);
	// FlattenedSize must be exact, since callers size their buffers by it.
	ASSERT_EQ(ssize_t(bytes.size()), message.FlattenedSize());

	BMessage copy(5);
	copy.AddString("stale", "x");
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_FALSE(copy.HasString("stale"));
	ExpectFullMessage(copy);
	// Flattening the copy gives identical bytes, so nothing is lost, added or reordered on the
	// way.
	EXPECT_EQ(Flattened(copy), bytes);

	std::vector<char> buffer(bytes.size());
	// One byte too few is refused; a buffer of exactly the right size is enough.
	EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size()) - 1), B_BAD_VALUE);
	ASSERT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), B_OK);
	EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);

	// Numbers are big-endian in the flattened form.
	BMessage small;
	small.AddInt32("n", 0x01020304);
	std::string smallBytes = Flattened(small);
	// The value of the only field comes last in the flattened form, so the final four bytes show
	// its byte order.
	EXPECT_EQ(smallBytes.substr(smallBytes.size() - 4), std::string("\x01\x02\x03\x04", 4));
}

TEST(MessageTest, NestingIsBounded)
{
	BMessage chain(0);
	// Each pass wraps the chain in one more message, so afterwards it is nested exactly
	// kMaxNesting deep and the next wrap must be refused.
	for (int level = 1; level <= BMessage::kMaxNesting; level++) {
		BMessage outer(static_cast<uint32>(level));
		ASSERT_EQ(outer.AddMessage("m", &chain), B_OK) << level;
		chain = outer;
	}
	BMessage tooDeep;
	EXPECT_EQ(tooDeep.AddMessage("m", &chain), B_BAD_VALUE);
	std::string bytes = Flattened(chain);
	BMessage copy;
	// Reading has to accept the same depth that adding allows; the limits must agree.
	EXPECT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
}

namespace {

// Writes flattened messages by hand, to damage them precisely.
class RawMessage {
public:
	// Writes the header. fieldCount is just what the header claims: nothing compares it with the
	// fields added later, which lets a test make them differ. By default no flag is set and no
	// specifier is current.
	explicit RawMessage(uint32 fieldCount, uint32 flags = 0, int32 specifier = -1)
	{
		U32(FourCC("LXM1"));
		U32(0); // total size, set by Bytes()
		U32(FourCC("Test"));
		U32(flags);
		fBytes.append(BMessenger::kFlattenedSize, '\xff');
		U32(uint32(-1));
		U32(uint32(specifier));
		U32(fieldCount);
	}

	// Numbers are written big-endian, as in the real form. Returning *this lets a message be
	// written as one chain of calls.
	RawMessage& U32(uint32 value)
	{
		char bytes[4];
		WriteBigEndian32(bytes, value);
		fBytes.append(bytes, 4);
		return *this;
	}
	RawMessage& Raw(const std::string& bytes)
	{
		fBytes += bytes;
		return *this;
	}
	// A field header: type, flags, name.
	RawMessage& Field(type_code type, uint32 flags, const std::string& name)
	{
		// The name follows its length without a closing 0. The caller then adds the item count.
		// With flag 1 the item size comes once, before all the items; with flag 0 each item has
		// its own length before it.
		U32(type).U32(flags).U32(uint32(name.size()));
		return Raw(name);
	}
	std::string Bytes() const
	{
		// Patches the total size at offset 4 in a copy, so the header agrees with the content. A
		// test that wants a wrong total changes the result afterwards.
		std::string bytes = fBytes;
		WriteBigEndian32(bytes.data() + 4, uint32(bytes.size()));
		return bytes;
	}

private:
	std::string fBytes;
};

std::string OneInt32(uint32 count = 1)
{
	RawMessage raw(1);
	// Writes `count` items of 4 bytes each with the values 0, 1 and so on; a count of 2 gives 0
	// and 1.
	raw.Field(B_INT32_TYPE, 1, "n").U32(count).U32(4);
	for (uint32 i = 0; i < count; i++)
		raw.U32(i);
	return raw.Bytes();
}

} // namespace

TEST(MessageTest, ReplyFlagSurvivesFlattening)
{
	// The second argument sets message flag 1, which marks a reply.
	std::string bytes = RawMessage(0, 1).Bytes();
	BMessage reply;
	ASSERT_EQ(reply.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_TRUE(reply.IsReply());
	bytes = Flattened(reply);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_TRUE(copy.IsReply());
	bytes = RawMessage(0).Bytes();
	// Reading a message without the flag into one that was a reply must clear the old mark.
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_FALSE(copy.IsReply());
}

TEST(MessageTest, DamagedBuffersAreRejected)
{
	std::string good = Flattened(MakeFullMessage());
	std::string valid = RawMessage(0).Bytes();
	std::string deep = Flattened(BMessage(1));
	// Wraps kMaxNesting + 1 times, one more than allowed. It is written by hand because AddMessage
	// would refuse the last wrap.
	for (int i = 0; i <= BMessage::kMaxNesting; i++)
		deep = RawMessage(1).Field(B_MESSAGE_TYPE, 0, "m").U32(1).U32(uint32(deep.size())).Raw(deep).Bytes();
	std::string wrongTotal = OneInt32();
	// The header claims four bytes more than there are.
	WriteBigEndian32(wrongTotal.data() + 4, uint32(wrongTotal.size() + 4));
	std::string nestedBad = Flattened(MakeNested(1));
	// Spoils the first byte of the nested message only. The outer one is still recognised as a
	// message, so the expected error is B_BAD_DATA and not B_NOT_A_MESSAGE.
	nestedBad[0] = 'X';

	struct Case {
		const char* what;
		// The huge numbers test the bounds arithmetic: 0xffffffff items of 4 bytes do not fit in
		// 32 bits, and a length of 0xfffffffc plus 4 wraps to 0 there. A million items of size 0
		// would need no bytes at all, so comparing with the bytes left could not catch them.
		std::string bytes;
		status_t expected;
	} cases[] = {
		{"wrong magic", "XXM1" + good.substr(4), B_NOT_A_MESSAGE},
		{"trailing byte", good + "x", B_BAD_DATA},
		{"bytes after the last field, counted in the total size", RawMessage(0).Raw("x").Bytes(), B_BAD_DATA},
		{"a byte after a field, counted in the total size", RawMessage(1).Field(B_INT32_TYPE, 1, "n").U32(1).U32(4).U32(7).Raw("x").Bytes(),
			B_BAD_DATA},
		{"total size differs", wrongTotal, B_BAD_DATA},
		{"unknown message flag", RawMessage(0, 2).Bytes(), B_BAD_DATA},
		{"specifier without specifiers", RawMessage(0, 0, 0).Bytes(), B_BAD_DATA},
		{"field count too big", RawMessage(1).Bytes(), B_BAD_DATA},
		{"field count huge", RawMessage(0xffffffff).Bytes(), B_BAD_DATA},
		{"name length too big", RawMessage(1).U32(B_INT32_TYPE).U32(1).U32(0x1000).Raw("n").Bytes(), B_BAD_DATA},
		{"name with a 0", RawMessage(1).Field(B_INT32_TYPE, 1, std::string("a\0b", 3)).U32(1).U32(4).U32(7).Bytes(),
			B_BAD_DATA},
		{"duplicate name",
			RawMessage(2).Field(B_INT32_TYPE, 1, "n").U32(1).U32(4).U32(1).Field(B_INT32_TYPE, 1, "n").U32(1).U32(4).U32(2).Bytes(),
			B_BAD_DATA},
		{"unknown field flag", RawMessage(1).Field(B_INT32_TYPE, 3, "n").U32(1).U32(4).U32(7).Bytes(), B_BAD_DATA},
		{"item count 0", RawMessage(1).Field(B_INT32_TYPE, 1, "n").U32(0).U32(4).Bytes(), B_BAD_DATA},
		{"fixed count too big", RawMessage(1).Field(B_INT32_TYPE, 1, "n").U32(2).U32(4).U32(7).Bytes(), B_BAD_DATA},
		{"fixed count huge", RawMessage(1).Field(B_INT32_TYPE, 1, "n").U32(0xffffffff).U32(4).U32(7).Bytes(), B_BAD_DATA},
		{"fixed size 0", RawMessage(1).Field(B_RAW_TYPE, 1, "n").U32(1000000).U32(0).Bytes(), B_BAD_DATA},
		{"int32 of 8 bytes", RawMessage(1).Field(B_INT32_TYPE, 1, "n").U32(1).U32(8).U32(0).U32(0).Bytes(), B_BAD_DATA},
		{"variable count huge", RawMessage(1).Field(B_STRING_TYPE, 0, "s").U32(0xffffffff).U32(1).Raw("x").Bytes(),
			B_BAD_DATA},
		{"item length too big", RawMessage(1).Field(B_STRING_TYPE, 0, "s").U32(1).U32(100).Raw("x").Bytes(), B_BAD_DATA},
		{"item length huge", RawMessage(1).Field(B_STRING_TYPE, 0, "s").U32(1).U32(0xfffffffc).Raw("x").Bytes(),
			B_BAD_DATA},
		{"messenger of 8 bytes", RawMessage(1).Field(B_MESSENGER_TYPE, 1, "m").U32(1).U32(8).Raw(std::string(8, 0)).Bytes(),
			B_BAD_DATA},
		{"ref of 3 bytes", RawMessage(1).Field(B_REF_TYPE, 0, "r").U32(1).U32(3).Raw("abc").Bytes(), B_BAD_DATA},
		{"damaged nested message",
			RawMessage(1).Field(B_MESSAGE_TYPE, 0, "m").U32(1).U32(uint32(nestedBad.size())).Raw(nestedBad).Bytes(),
			B_BAD_DATA},
		{"nested too deep", deep, B_BAD_DATA},
	};
	// The undamaged forms the cases are made from are accepted.
	std::string nestedGood = Flattened(MakeNested(1));
	// If these failed, the cases could be refused because the hand-written layout is wrong and not
	// because of the intended damage.
	std::string controls[] = {
		valid,
		OneInt32(2),
		RawMessage(1).Field(B_STRING_TYPE, 0, "s").U32(1).U32(1).Raw("x").Bytes(),
		RawMessage(1).Field(B_MESSENGER_TYPE, 1, "m").U32(1).U32(16).Raw(std::string(16, 0)).Bytes(),
		RawMessage(1).Field(B_MESSAGE_TYPE, 0, "m").U32(1).U32(uint32(nestedGood.size())).Raw(nestedGood).Bytes(),
	};
	for (const std::string& control : controls)
		ASSERT_EQ(BMessage().Unflatten(control.data(), control.size()), B_OK);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessage message;
		// A failed Unflatten has to empty the message, not keep what it held before or what it had
		// read so far.
		message.AddInt32("old", 1);
		EXPECT_EQ(message.Unflatten(c.bytes.data(), c.bytes.size()), c.expected);
		EXPECT_TRUE(message.IsEmpty());
	}

	// Every proper prefix of a good message is damaged, also when its total
	// size is made to agree, so the field reader has to find the cut.
	for (size_t length = 0; length < good.size(); length++) {
		// Without the fix the total size alone can give the cut away; with it the header agrees
		// with the shortened buffer.
		for (bool fixTotal : {false, true}) {
			std::string prefix = good.substr(0, length); // its own allocation, so ASan sees overreads
			// The total size fills bytes 4 to 7, so a prefix shorter than 8 bytes has no room for
			// it.
			if (fixTotal && length >= 8)
				WriteBigEndian32(prefix.data() + 4, uint32(length));
			BMessage message;
			status_t status = message.Unflatten(prefix.data(), prefix.size());
			// Either error will do, since a very short prefix does not even hold the whole magic.
			EXPECT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << length;
			EXPECT_TRUE(message.IsEmpty()) << length;
		}
	}
}

TEST(MessageTest, PrintToStreamShowsNestedData)
{
	BMessage message = MakeFullMessage();
	testing::internal::CaptureStdout();
	message.PrintToStream();
	// Ends the capture, so it comes before the checks and their own output reaches the console.
	std::string text = testing::internal::GetCapturedStdout();
	EXPECT_NE(text.find("BMessage('Full')"), std::string::npos) << text;
	// The third string was made from seed 3, hence index 2 and three x's before the number.
	EXPECT_NE(text.find("string[2] = string(\"xxx3\")"), std::string::npos) << text;
	EXPECT_NE(text.find("BMessage('Midl')"), std::string::npos) << text;
	// This path is held just in the ref inside "middle", so finding it shows that the fields of
	// nested messages are printed too.
	EXPECT_NE(text.find("/tmp/lxq-message-test-9"), std::string::npos) << text;
}
