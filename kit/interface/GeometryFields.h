#pragma once

// Points and rectangles in messages: B_POINT_TYPE items are two floats (x, y),
// B_RECT_TYPE items four (left, top, right, bottom), in host order.

#include "kit/app/Message.h"
#include "kit/interface/Rect.h"

status_t AddPoint(BMessage* message, const char* name, BPoint point);
status_t FindPoint(const BMessage* message, const char* name, BPoint* point);
status_t AddRect(BMessage* message, const char* name, BRect rect);
status_t FindRect(const BMessage* message, const char* name, BRect* rect);
