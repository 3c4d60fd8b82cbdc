#include "kit/storage/Statable.h"

#include "kit/storage/Volume.h"

namespace {

bool HasType(const BStatable& statable, mode_t type)
{
	struct stat st;
	return statable.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == type;
}

} // namespace

bool BStatable::IsFile() const
{
	return HasType(*this, S_IFREG);
}

bool BStatable::IsDirectory() const
{
	return HasType(*this, S_IFDIR);
}

bool BStatable::IsSymLink() const
{
	return HasType(*this, S_IFLNK);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*ref = node_ref(st.st_dev, st.st_ino);
	return status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	if (mtime == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}

status_t BStatable::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	if (permissions == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*permissions = st.st_mode & 07777;
	return status;
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	return volume->SetTo(st.st_dev);
}
