// The one test entry: creates the application object the tests of this
// executable need (none of the logic tests need windows), then runs GoogleTest.
#include <gtest/gtest.h>

#ifdef QUORIN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (ctest finding them) needs no application object,
    // and so no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
