// A fresh process for each test: the in-memory OS with no input and three
// open character devices, both streams closed, and no I/O status.
#pragma once

#include <gtest/gtest.h>

#include "console/console_text.h"
#include "console/io_status.h"
#include "platform/memory_backend.h"

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::memory::Reset();
    console::MarkStreamsClosed();
    console::IoStatus = 0;
  }
};
