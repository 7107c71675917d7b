// The program's modules are found where the build puts them, and a module or symbol that is not
// there is said, never guessed at.
#include <gtest/gtest.h>

#include "modules/module_loader.h"
#include "modules/qr_module.h"

namespace {

TEST(ModuleLoader, FindsTheQrModuleOfTheBuildAndBothItsFunctions) {
    const TQrFunctions& qr = QrFunctions();
    EXPECT_TRUE(qr.failure.isEmpty()) << qr.failure.toStdString();
    ASSERT_TRUE(qr.encode);
    ASSERT_TRUE(qr.read);
    int size = 0;
    std::vector<std::uint8_t> modules;
    ASSERT_TRUE(qr.encode("OXTAVEL", 5, &size, &modules));
    EXPECT_EQ(size, 21);  // version 1
    EXPECT_EQ(modules.size(), std::size_t(size * size));
}

TEST(ModuleLoader, SaysWhichModuleIsMissing) {
    QString failure;
    EXPECT_EQ(ResolveModuleSymbol(QStringLiteral("oxtavel_none.so"), "anything", &failure),
              nullptr);
    EXPECT_TRUE(failure.contains(QStringLiteral("oxtavel_none.so"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("ありません"))) << failure.toStdString();
}

TEST(ModuleLoader, SaysWhenAModuleLacksTheFunction) {
    QString failure;
    EXPECT_EQ(ResolveModuleSymbol(QStringLiteral("oxtavel_qr.so"), "oxtavelNoSuchThing", &failure),
              nullptr);
    EXPECT_TRUE(failure.contains(QStringLiteral("oxtavelNoSuchThing"))) << failure.toStdString();
}

}  // namespace
