#include "kit/app/Roster.h"

#include <strings.h>
#include <unistd.h>

#include "kit/app/Application.h"

namespace {

const BRoster sRoster;

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info()
	: thread(-1), team(-1), port(-1), flags(0), signature{}
{
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	BApplication* app = be_app;
	if (app == nullptr || strcasecmp(app->Signature(), signature) != 0)
		return B_ERROR;
	return app->GetAppInfo(info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	BApplication* app = be_app;
	if (app == nullptr || team != team_id(getpid()))
		return B_ERROR;
	return app->GetAppInfo(info);
}
