#pragma once

// How the kit's controls look: light grey panels, bevelled buttons, a blue
// focus mark under the label, a dark ring around the default button. The
// procedures draw into a view in its own coordinates and leave its high
// colour changed.

#include "kit/interface/Rect.h"

class BView;
struct font_height;

namespace ControlLook {

// The baseline row that centres a line of the view's font vertically in `rect`.
float CenteredBaseline(const BView* view, BRect rect);

// A bevelled button body filling `rect`; `pressed` shows it pushed in.
void DrawButton(BView* view, BRect rect, bool pressed, bool enabled);
// The ring of the default button, on the edge of `rect`.
void DrawDefaultRing(BView* view, BRect rect);
// The focus mark: a line under a label that starts at `left`, is `width`
// wide and stands on `baseline`.
void DrawFocusMark(BView* view, float left, float width, float baseline);
// A sunken white box (check boxes, radio buttons' circles are drawn by them).
void DrawSunkenBox(BView* view, BRect rect, bool enabled);
// A progress bar in `rect`: a sunken trough whose left `fraction` (0 to 1)
// is filled with the control highlight colour, on whole pixels.
void DrawStatusBar(BView* view, BRect rect, float fraction);
// Label text in the control colour, greyed when disabled.
void DrawLabel(BView* view, const char* label, BPoint baseline, bool enabled);

} // namespace ControlLook
