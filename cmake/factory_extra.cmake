# Factory layouts, made by the program's own main window (tools/mklayouts).
set(LAYOUT_OUTPUTS ${FACTORY_DIR}/Layout.def)
foreach(n 1 2 3 4 5 6 32 33)
  list(APPEND LAYOUT_OUTPUTS ${FACTORY_DIR}/mode/Layout${n}.lay ${FACTORY_DIR}/Layout${n}.lay)
endforeach()
add_custom_command(OUTPUT ${LAYOUT_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:mklayouts> ${FACTORY_DIR}
  DEPENDS mklayouts VERBATIM)
list(APPEND FACTORY_OUTPUTS ${LAYOUT_OUTPUTS})
