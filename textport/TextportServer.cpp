#include "textport/TextportServer.h"

#include <cstring>
#include <set>

#include "kit/app/Application.h"
#include "kit/app/ProgramAlert.h"
#include "kit/app/Roster.h"
#include "kit/storage/FsIndex.h"
#include "kit/storage/Node.h"
#include "kit/storage/Volume.h"
#include "textport/TextportProtocol.h"

namespace {

constexpr const char* kMenuString = "Check Spelling";

bool HasAttribute(const BNode& node, const char* name)
{
	attr_info info;
	return node.GetAttrInfo(name, &info) == B_OK;
}

void WriteInt32Attribute(BNode& node, const char* name, int32 value)
{
	node.WriteAttr(name, B_INT32_TYPE, 0, &value, sizeof(value));
}

} // namespace

status_t EnsureServerIndex(const BVolume& volume, bool* created)
{
	*created = false;
	index_info info;
	if (fs_stat_index(volume.Device(), kTextportServerAttribute, &info) == B_OK)
		return B_OK;
	*created = true;
	return fs_create_index(volume.Device(), kTextportServerAttribute, B_INT32_TYPE, 0);
}

void RegisterTextportServer()
{
	if (be_app == nullptr)
		return;
	app_info info;
	if (be_roster->GetAppInfo(be_app->Signature(), &info) == B_OK)
		RegisterTextportServerFile(info.ref);
}

void RegisterTextportServerFile(const entry_ref& ref)
{
	BNode node(&ref);
	if (node.InitCheck() != B_OK)
		return;
	bool created = false;
	if (EnsureServerIndex(BVolume(ref.device), &created) != B_OK) {
		ShowAlert("Error registering Lexiquette as a Textport server.  This will prevent the Check Spelling menu "
				  "item from showing up in client applications.");
		return;
	}
	// The results of the writes are not checked: a file that cannot take
	// them is simply not offered by clients.
	if (created || !HasAttribute(node, kTextportServerAttribute))
		WriteInt32Attribute(node, kTextportServerAttribute, 1);
	if (!HasAttribute(node, kMenuStringCountAttribute)) {
		WriteInt32Attribute(node, kMenuStringCountAttribute, 1);
		node.WriteAttr(kMenuString0Attribute, B_STRING_TYPE, 0, kMenuString, strlen(kMenuString) + 1);
	}
}

std::vector<TextportServerInfo> FindTextportServers()
{
	std::vector<TextportServerInfo> servers;
	std::set<std::string> seen;
	for (dev_t device : fs_indexed_devices()) {
		std::vector<std::string> paths;
		if (fs_query_index(device, kTextportServerAttribute, &paths) != B_OK)
			continue;
		for (const std::string& path : paths) {
			if (!seen.insert(path).second)
				continue;
			BNode node(path.c_str());
			int32 isServer = 0;
			if (node.InitCheck() != B_OK
				|| node.ReadAttr(kTextportServerAttribute, B_INT32_TYPE, 0, &isServer, sizeof(isServer))
					!= ssize_t(sizeof(isServer))
				|| isServer != 1)
				continue;
			char menu[256] = {};
			const ssize_t length = node.ReadAttr(kMenuString0Attribute, B_STRING_TYPE, 0, menu, sizeof(menu) - 1);
			if (length <= 0)
				continue;
			servers.push_back({path, std::string(menu, strnlen(menu, size_t(length)))});
		}
	}
	return servers;
}
