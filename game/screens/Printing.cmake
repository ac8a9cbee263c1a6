# Printing: printers found through the spooler, print jobs and their pages, a window tree drawn
# off screen onto a page and handed to the printer as a DIB.
target_sources(game_screens PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrinterManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrinter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintJob.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrintJobPage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CopyMWinToPage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrintPageGeometry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrintSpooler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrintDeviceWork.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OffscreenNodeDraw.cpp)
target_link_libraries(game_screens PUBLIC engine_ui engine_render engine_scene engine_foundation platform_print)
