#ifdef BRIMVALE_TEST_CORE
#include <QCoreApplication>
#else
#include <QApplication>
#endif
#include <gtest/gtest.h>

// Widget tests need an application object; the offscreen platform keeps them headless. The
// tests of libraries without widgets get a core application only, so they cannot pull them in.
int main(int argc, char** argv)
{
#ifdef BRIMVALE_TEST_CORE
    QCoreApplication app(argc, argv);
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
