#pragma once

#include <gtest/gtest.h>

#include "host/host.h"

namespace ovelin::test {

/// An A4 document, closed afterwards, and 20 mm squares filled with a colour and without an outline.
class ColourPage : public testing::Test {
protected:
    void SetUp() override { document = app.CreateDocument(210, 297); }
    void TearDown() override { document.Close(); }

    /// A square with its lower-left corner at (x, 10).
    HostShape rect(const HostColor& fill, double x = 10) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, 10, 20, 20);
        shape.Fill().ApplyUniformFill(fill);
        shape.Outline().SetNoOutline();
        return shape;
    }

    HostApplication app;
    HostDocument document;
};

}  // namespace ovelin::test
