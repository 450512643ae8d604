/*
 * Checks that the test program can create and destroy a plain window.
 */
#include <windows.h>
#include <gtest/gtest.h>

TEST(Placeholder, CreatesAWindow) {
  HWND hwnd = CreateWindowA("STATIC", "Tolvane", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  DestroyWindow(hwnd);
}
