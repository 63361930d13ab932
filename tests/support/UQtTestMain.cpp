// gtest entry point for tests that touch widgets: one QApplication for the
// whole run, on whatever platform QT_QPA_PLATFORM names (offscreen in CTest).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
