# Read by the configuration of Qt for Windows (scripts/build-qt-windows.sh
# hands it over as CMAKE_PROJECT_QtBase_INCLUDE), right after Qt's own
# project(), for the two parts of Qt that compile slowest for what they are.
# Neither changes the code compiled, only how often the same headers are
# read: on a new machine of two cores the Qt is half the test run.
#
# - HarfBuzz, Qt's own copy: its 54 units each read HarfBuzz's large
#   headers and instantiate the same templates again. Compiled as one unit,
#   the way HarfBuzz itself offers its sources (harfbuzz.cc includes them
#   all), it takes about a fifth of the time.
# - The Windows platform plug-in: Qt gives its libraries a precompiled
#   header but not this plug-in, whose 50 units each read the Windows headers
#   and Qt's private GUI headers again, some 10 s a unit; with one, it takes
#   about a third of the time.
cmake_language(DEFER CALL _zarno_qt_build_hook)

function(_zarno_qt_build_hook)
  if(TARGET BundledHarfbuzz)
    set_target_properties(BundledHarfbuzz PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  if(TARGET QWindowsIntegrationPlugin)
    set(_dir "${CMAKE_SOURCE_DIR}/src/plugins/platforms/windows")
    target_precompile_headers(QWindowsIntegrationPlugin PRIVATE
      "${_dir}/qwindowscontext.h" "${_dir}/qwindowswindow.h" "${_dir}/qwindowsintegration.h"
      <QtCore/qdebug.h> <QtGui/qguiapplication.h> <QtGui/qwindow.h> <QtGui/qscreen.h>
      <QtGui/private/qguiapplication_p.h> <QtGui/private/qhighdpiscaling_p.h>
      <QtGui/qpa/qwindowsysteminterface.h>)
    # These two define macros of their own before their first include, which
    # a header included ahead of them would not see.
    set_source_files_properties("${_dir}/qwindowsdialoghelpers.cpp" "${_dir}/qwindowsservices.cpp"
      DIRECTORY "${_dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
