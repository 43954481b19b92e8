// Runs the tests inside a started application, offscreen unless a platform was chosen.
#include <gtest/gtest.h>

#include "platform/TApplication.h"
#include "ui/ApplicationTitle.h"

using namespace Quillmere;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(ApplicationTitle);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
