#include "kit/interface/display/OwnedPointers.h"

#include <cairo.h>

void CairoDeleter::operator()(cairo_t* context) const
{
	cairo_destroy(context);
}

void CairoDeleter::operator()(cairo_surface_t* surface) const
{
	cairo_surface_destroy(surface);
}
