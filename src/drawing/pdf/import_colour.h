#pragma once

#include "drawing/colour/colour.h"

struct fz_context;
struct fz_colorspace;
typedef struct pdf_obj pdf_obj;

namespace ovelin::drawing {

// MuPDF as we have it reads ICC-based colour as the device colour of its component count, which would lose
// the profile that the values are measured by. Before a page runs, every ICC-based space that its resources
// reach gets a colour space of MuPDF's own that names the profile: MuPDF finds it where it would have made
// its device space, and what it paints in it reaches our device with the profile's name.

/// Marks the ICC-based spaces of `resources`, of the forms, images, shadings, patterns and soft masks they
/// hold, and of theirs in turn. Spaces whose profile does not convert stay as MuPDF reads them. May jump.
void markIccSpaces(fz_context* context, pdf_obj* resources);

/// Whether `space`, an ICC-based colour space's array or a reference to it, has a profile that converts:
/// one that markIccSpaces marked. May jump.
bool isMarkedIccSpace(fz_context* context, pdf_obj* space);

/// The number of the profile of a space that markIccSpaces made; -1 for any other space. May jump.
int iccProfileNumber(fz_context* context, fz_colorspace* space);

/// The number of the profile that an ICC profile's stream (of an output intent, say) holds, the same as
/// colour of that profile gets; -1 when it is none that converts. May jump.
int iccStreamProfileNumber(fz_context* context, pdf_obj* stream);

/// The profile of that number; null for -1. Any thread.
Shared<ColourProfile> iccProfile(int number);

}  // namespace ovelin::drawing
