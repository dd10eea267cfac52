/*
 * Checks that a library or function that cannot be found gives false and a Chinese text in
 * error(), and that a bound function can be called.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using LibStrlen = std::size_t (*)(const char*);

TEST(SharedLibraryTest, AMissingLibrarySaysSoInChineseOnEveryCall)
{
    SharedLibrary lib("libgentest-none.so.0");
    EXPECT_FALSE(lib.open());
    const QString first = lib.error();
    EXPECT_TRUE(first.startsWith(QStringLiteral("无法载入 libgentest-none.so.0：")))
        << first.toStdString();
    EXPECT_FALSE(lib.open());
    EXPECT_EQ(lib.error(), first);
}

TEST(SharedLibraryTest, BindsAFunctionAndNamesOneItLacks)
{
    SharedLibrary lib("libc.so.6");
    ASSERT_TRUE(lib.open()) << lib.error().toStdString();
    LibStrlen len = nullptr;
    ASSERT_TRUE(lib.bind(len, "strlen"));
    // Three characters of three UTF-8 bytes each.
    EXPECT_EQ(len("发电机"), 9u);
    EXPECT_FALSE(lib.bind(len, "gentest_no_such_function"));
    // The failed bind must clear len, which still held strlen from the bind before.
    EXPECT_EQ(len, nullptr);
    EXPECT_EQ(lib.error(), QStringLiteral("libc.so.6 中没有函数 gentest_no_such_function"));
}

}  // namespace
