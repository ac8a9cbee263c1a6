# Fails, naming each file and line, when a file under engine/ includes a header of the client
# library (client/) or of the game (game/): the engine sits below both. Inside the engine the
# foundation includes no other engine library, and only the window toolkit includes itself.
# cmake -DSOURCE_DIR=<the repository> -P CheckEngineIncludes.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}/engine")
  message(FATAL_ERROR "no engine/ folder under \"${SOURCE_DIR}\"")
endif()
file(GLOB_RECURSE engine_files LIST_DIRECTORIES false
  "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.hpp" "${SOURCE_DIR}/engine/*.inl"
  "${SOURCE_DIR}/engine/*.c" "${SOURCE_DIR}/engine/*.cpp")
list(LENGTH engine_files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no source file under \"${SOURCE_DIR}/engine\"")
endif()
set(found "")
foreach(path IN LISTS engine_files)
  set(above "client/|game/")
  if(path MATCHES "/engine/foundation/")
    string(APPEND above "|engine/(multiplayer|render|scene|ui)/")
  elseif(NOT path MATCHES "/engine/ui/")
    string(APPEND above "|engine/ui/")
  endif()
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${above})")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${path}")
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "engine/ includes headers of the layers above it:${found}")
endif()
message(STATUS "engine/: ${count} files, none includes a layer above its own")
