#pragma once

// The component's own implementation of the PREF interface, one function per
// exported name with the same arguments. The exported functions (PrefsExports.cpp)
// run these when no shared library serves the process.

#include <string>

#include "prefs/Prefs.h"

namespace prefs_private {

const char* Version(int32* major, int32* minor);
status_t Init(const char* name, PrefApp** outApp);
status_t Shutdown(PrefApp* app);
status_t LoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet);
// As above; with kMoveDamageAside a damaged file is moved aside (PrefRecovery.h).
enum DamagePolicy { kReportDamage, kMoveDamageAside };
status_t LoadSet(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet, DamagePolicy policy,
	std::string* damagedCopy);
status_t SaveSet(PrefSet* set);
status_t ReloadSet(PrefSet* set);
status_t DisposeSet(PrefSet** set);
status_t RemoveSet(PrefSet* set);
status_t RemoveApp(PrefApp* app);
status_t SetData(PrefSet* set, const char* name, const void* data, ssize_t size, type_code type);
status_t GetData(PrefSet* set, const char* name, const void** data, ssize_t* size, type_code* type);
status_t Delete(PrefSet* set, const char* name);
BMessage* GetMessage(PrefSet* set);
status_t ListApplications(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size);
status_t DisposeApplicationCookie(PrefApp* app, PrefNameCookie* cookie);
status_t ListSets(PrefApp* app, bool perUser, PrefNameCookie** cookie, char* name, size_t size);
status_t DisposeSetCookie(PrefApp* app, PrefNameCookie* cookie);
status_t ListData(PrefSet* set, PrefDataCookie** cookie, char* name, size_t size, type_code* type);
status_t DisposeDataCookie(PrefSet* set, PrefDataCookie* cookie);
status_t BeginTransaction(PrefSet* set, PrefTransaction** outTransaction);
status_t EndTransaction(PrefTransaction* transaction);
status_t Listen(PrefSet* set, PrefListenFunc callback, void* cookie);

// The poll interval that the text of "POLL_INTERVAL" asks for: a decimal n,
// below 4000 in seconds, below 500000 in milliseconds, else in microseconds.
// A missing text, 0, a negative or a non-number leaves `current`.
bigtime_t PollIntervalFromText(const char* text, bigtime_t current);

} // namespace prefs_private
