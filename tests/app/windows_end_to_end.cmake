# End to end on Windows: tovi-chat.exe under wine on its own Xvfb, talking to
# a native tovi-bot on the port of CHATBOT_API_HOST (the same script as the
# Linux build's; skipped, 77, when a tool is missing).
if(NOT TARGET tovi-chat)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(ExternalProject)
if(CHATBOT_API_HOST MATCHES ":([0-9]+)$")
  set(TOVI_E2E_PORT ${CMAKE_MATCH_1})
else()
  set(TOVI_E2E_PORT 443)
endif()
set(TOVI_NATIVE_BOT_DIR ${CMAKE_BINARY_DIR}/native-bot)
ExternalProject_Add(native_bot
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/native_bot
  BINARY_DIR ${CMAKE_BINARY_DIR}/native-bot-build
  INSTALL_DIR ${TOVI_NATIVE_BOT_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_CXX_COMPILER=c++
             -DTOVI_BOT_DEFAULT_PORT=${TOVI_E2E_PORT}
  BUILD_BYPRODUCTS ${TOVI_NATIVE_BOT_DIR}/tovi-bot)
# Built with everything else, so that the test finds it.
add_custom_target(native_bot_for_tests ALL DEPENDS native_bot)

add_test(NAME app_end_to_end
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/end_to_end.py
                 --client $<TARGET_FILE:tovi-chat> --bot ${TOVI_NATIVE_BOT_DIR}/tovi-bot
                 --host ${CHATBOT_API_HOST})
set_tests_properties(app_end_to_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400
                     RESOURCE_LOCK chatbot_api_port)
