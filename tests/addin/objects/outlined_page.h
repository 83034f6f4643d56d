#pragma once

#include <gtest/gtest.h>

#include "drawing/api/state.h"
#include "host/host.h"

namespace ovelin::test {

/// A fresh host with one 100 x 100 mm document, and squares with an outline of a given width.
class OutlinedPage : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 100);

    /// A 20 mm square; an outline `width` mm wide, or none for 0.
    HostShape outlined(double width) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(10, 10, 20, 20);
        if (width > 0)
            shape.Outline().SetProperties({.width = width});
        else
            shape.Outline().SetNoOutline();
        return shape;
    }
};

}  // namespace ovelin::test
