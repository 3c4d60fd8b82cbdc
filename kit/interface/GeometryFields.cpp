#include "kit/interface/GeometryFields.h"

#include <cstring>

status_t AddPoint(BMessage* message, const char* name, BPoint point)
{
	float data[2] = {point.x, point.y};
	return message->AddData(name, B_POINT_TYPE, data, sizeof(data));
}

status_t FindPoint(const BMessage* message, const char* name, BPoint* point)
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = message->FindData(name, B_POINT_TYPE, &data, &size);
	if (status != B_OK)
		return status;
	if (size != ssize_t(2 * sizeof(float)))
		return B_BAD_DATA;
	float values[2];
	memcpy(values, data, sizeof(values));
	point->Set(values[0], values[1]);
	return B_OK;
}

status_t AddRect(BMessage* message, const char* name, BRect rect)
{
	float data[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return message->AddData(name, B_RECT_TYPE, data, sizeof(data));
}

status_t FindRect(const BMessage* message, const char* name, BRect* rect)
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = message->FindData(name, B_RECT_TYPE, &data, &size);
	if (status != B_OK)
		return status;
	if (size != ssize_t(4 * sizeof(float)))
		return B_BAD_DATA;
	float values[4];
	memcpy(values, data, sizeof(values));
	rect->Set(values[0], values[1], values[2], values[3]);
	return B_OK;
}
