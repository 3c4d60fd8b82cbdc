#pragma once

// Owning pointers for what the drawing and X libraries hand out: cairo
// contexts and surfaces (released with their destroy calls) and xcb replies
// and events (released with free).

#include <cstdlib>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

struct CairoDeleter {
	void operator()(cairo_t* context) const;
	void operator()(cairo_surface_t* surface) const;
};
using CairoContext = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoDeleter>;

struct FreeDeleter {
	void operator()(void* pointer) const { free(pointer); }
};
// An xcb reply or event.
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;
