// GoogleTest main of the end-to-end tests. The test process has no display of its own: the
// program under test runs in a private Xvfb, so a QCoreApplication is all that QProcess and
// QLockFile need here.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
