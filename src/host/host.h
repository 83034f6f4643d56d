#pragma once

// Everything that the add-in may ask of a host. Declared here, defined by the built-in host in
// drawing/api (the ovelin_drawing library). Start from HostApplication.

#include "host/application.h"
#include "host/bitmap.h"
#include "host/colour.h"
#include "host/curve.h"
#include "host/document.h"
#include "host/error.h"
#include "host/geometry.h"
#include "host/io.h"
#include "host/kinds.h"
#include "host/shape.h"
#include "host/style.h"
#include "host/text.h"
#include "host/window.h"
