#pragma once

#include <gtest/gtest.h>

#include "drawing/api/state.h"
#include "host/host.h"

namespace ovelin {

/// A fresh host with one A4 document.
class HostFixture : public testing::Test {
protected:
    // Every test starts with the host as it starts, before the members below are made.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
};

inline void expectBox(const Box& box, double x, double y, double w, double h) {
    EXPECT_NEAR(box.x, x, 1e-9);
    EXPECT_NEAR(box.y, y, 1e-9);
    EXPECT_NEAR(box.width, w, 1e-9);
    EXPECT_NEAR(box.height, h, 1e-9);
}

}  // namespace ovelin
