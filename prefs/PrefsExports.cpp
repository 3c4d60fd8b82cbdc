// The exported PREF functions. Each hands the call to the bound shared
// library when there is one (PrefBinding.h), and otherwise runs the
// component's own implementation (PrefsOwn.h). No exception leaves them:
// they are C functions, and a caller cannot catch one. Running out of memory
// gives B_NO_MEMORY (null for the functions that return a pointer).

#include <new>
#include <stdexcept>
#include <type_traits>

#include "prefs/PrefBinding.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsOwn.h"

namespace {

// Casts the generic pointer from the binding to the exact type of the exported function. The
// compiler cannot check this cast, so a signature changed in Prefs.h must still match what the
// bound library offers under that name.
template <typename Function>
Function Shared(PrefFunction function)
{
	return reinterpret_cast<Function>(SharedPrefsFunction(function));
}

// What a call that threw answers.
template <typename Result>
Result Failure(status_t status)
{
	// The untaken branch has to be discarded at compile time: a status does not convert to a
	// pointer, nor nullptr to a status_t.
	if constexpr (std::is_pointer_v<Result>)
		return nullptr;
	else
		return status;
}

// Result is named by the caller because Failure needs it to choose between null and a status. The
// noexcept holds because the last handler catches whatever the first two do not.
template <typename Result, typename Call>
Result WithoutExceptions(Call call) noexcept
{
	try {
		return call();
	} catch (const std::bad_alloc&) {
		return Failure<Result>(B_NO_MEMORY);
	} catch (const std::length_error&) {
		// Standard strings and containers throw this when asked to grow past their maximum size,
		// so it counts as running out of memory.
		return Failure<Result>(B_NO_MEMORY);
	} catch (...) {
		return Failure<Result>(B_ERROR);
	}
}

} // namespace

// One name is pasted three ways: SaveSet gives PREFSaveSet for the type, kPREFSaveSet for the
// library lookup and prefs_private::SaveSet for the own code, so all three must agree in name and
// argument order. The call inside decltype is never evaluated, so nothing recurses. Binding is
// asked inside the lambda, which puts its exceptions under the same handlers.
#define PREF_FORWARD(name, ...)                                                                 \
	using Result = decltype(PREF##name(__VA_ARGS__));                                           \
	return WithoutExceptions<Result>([&]() -> Result {                                          \
		if (BindSharedPrefs() == B_OK)                                                          \
			return Shared<decltype(&PREF##name)>(kPREF##name)(__VA_ARGS__);                     \
		return prefs_private::name(__VA_ARGS__);                                                \
	})

extern "C" {

const char* PREFVersion(int32* major, int32* minor)
{
	PREF_FORWARD(Version, major, minor);
}

status_t PREFInit(const char* name, PrefApp** outApp)
{
	PREF_FORWARD(Init, name, outApp);
}

status_t PREFShutdown(PrefApp* app)
{
	PREF_FORWARD(Shutdown, app);
}

// Four arguments select the LoadSet overload that passes kReportDamage, so a damaged file comes
// back as an error and is not moved aside.
status_t PREFLoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet)
{
	PREF_FORWARD(LoadSet, app, setName, perUser, outSet);
}

status_t PREFSaveSet(PrefSet* set)
{
	PREF_FORWARD(SaveSet, set);
}

status_t PREFReloadSet(PrefSet* set)
{
	PREF_FORWARD(ReloadSet, set);
}

status_t PREFDisposeSet(PrefSet** set)
{
	PREF_FORWARD(DisposeSet, set);
}

status_t PREFRemoveSet(PrefSet* set)
{
	PREF_FORWARD(RemoveSet, set);
}

status_t PREFRemoveApp(PrefApp* app)
{
	PREF_FORWARD(RemoveApp, app);
}

status_t PREFSetData(PrefSet* set, const char* name, const void* data, ssize_t size, type_code type)
{
	PREF_FORWARD(SetData, set, name, data, size, type);
}

status_t PREFGetData(PrefSet* set, const char* name, const void** data, ssize_t* size, type_code* type)
{
	PREF_FORWARD(GetData, set, name, data, size, type);
}

status_t PREFDelete(PrefSet* set, const char* name)
{
	PREF_FORWARD(Delete, set, name);
}

// Result is a pointer here, so an exception gives null, just as a failed lock does.
BMessage* PREFGetMessage(PrefSet* set)
{
	PREF_FORWARD(GetMessage, set);
}

status_t PREFListApplications(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size)
{
	PREF_FORWARD(ListApplications, app, perUser, cookie, name, size);
}

status_t PREFDisposeApplicationCookie(PrefApp* app, PrefNameCookie* cookie)
{
	PREF_FORWARD(DisposeApplicationCookie, app, cookie);
}

status_t PREFListSets(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size)
{
	PREF_FORWARD(ListSets, app, perUser, cookie, name, size);
}

status_t PREFDisposeSetCookie(PrefApp* app, PrefNameCookie* cookie)
{
	PREF_FORWARD(DisposeSetCookie, app, cookie);
}

status_t PREFListData(PrefSet* set, PrefDataCookie** cookie, char* name, size_t size, type_code* type)
{
	PREF_FORWARD(ListData, set, cookie, name, size, type);
}

status_t PREFDisposeDataCookie(PrefSet* set, PrefDataCookie* cookie)
{
	PREF_FORWARD(DisposeDataCookie, set, cookie);
}

// PrefSets.cpp also begins its transactions through this export, so a failure there arrives as a
// status.
status_t PREFBeginTransaction(PrefSet* set, PrefTransaction** outTransaction)
{
	PREF_FORWARD(BeginTransaction, set, outTransaction);
}

// TransactionEnder calls this from its destructor, possibly during unwinding, where a second
// exception would end the program.
status_t PREFEndTransaction(PrefTransaction* transaction)
{
	PREF_FORWARD(EndTransaction, transaction);
}

status_t PREFListen(PrefSet* set, PrefListenFunc callback, void* cookie)
{
	PREF_FORWARD(Listen, set, callback, cookie);
}

} // extern "C"
