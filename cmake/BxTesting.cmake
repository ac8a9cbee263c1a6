# Helpers that declare tests, fuzz targets and benchmarks the same way everywhere.
find_package(GTest REQUIRED)

set(BX_TEST_LABELS unit gl net server threads fuzz)
# The label "long" (no build group of its own) marks a run of minutes whose paths another test
# already takes: the address-sanitizer stage leaves these out (scripts/test --asan).
set(BX_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs under ctest")

# Environment every test runs in: no display or sound device is needed, and the user's own
# folders are never touched (each test program gets a private home).
function(_bx_test_environment out name)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home})
  set(${out}
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_DATA_HOME=${home}/.local/share"
    "XDG_DOCUMENTS_DIR=${home}/Documents"
    "XDG_RUNTIME_DIR=${home}/run"
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "BX_MESSAGEBOX=stderr"
    # No test may reach the internet: the library's connection check asks a closed loopback port.
    "NORVASK_CONNECTION_CHECK_URLS=http://127.0.0.1:9/"
    "BX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "BX_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content"
    # intercept_tls_get_addr=0: GCC 12's runtime takes a thread-local block of a dlopen'd library
    # (the GL driver's) that lands 16 bytes into a page for an old glibc layout and reads a bogus
    # range from the heap header before it; the leak check's tracer then faults at exit ("Tracer
    # caught signal 11"), depending only on where the heap put that block. Blocks the loader
    # allocates are still scanned as reachable, so no leak goes unseen.
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/tsan.supp"
    PARENT_SCOPE)
endfunction()

# A test that runs the whole program: its leak check reads the program tests' own list
# (tests/support/lsan-program.supp).
function(bx_whole_program_test name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-program.supp:print_suppressions=0:intercept_tls_get_addr=0")
endfunction()

# bx_plain_frames(test...): tests of a campaign's flow and world rather than of its pixels draw
# without multisampling (the road driver sets the player's own "Multisample" preference to 0).
# Four samples a pixel double what llvmpipe spends on a frame, and these runs of minutes are most
# of the test stages' CPU. The pixel and screen tests and the main playthrough keep the default.
# (Call it after the tests' own ENVIRONMENT is set: setting that property again replaces it.)
function(bx_plain_frames)
  foreach(name IN LISTS ARGN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "BX_TEST_MULTISAMPLE=0")
  endforeach()
endfunction()

function(_bx_remember_labels target)
  foreach(label IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY BX_TEST_TARGETS_${label} ${target})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BX_TEST_TARGETS_all ${target})
endfunction()

# bx_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [SERIAL])
# One GoogleTest program, run by CTest as one test with the given labels (default: unit).
# (One CTest test per program keeps labels and environment exact; gtest's discovery would
# flatten them.) SERIAL keeps it from running beside other tests.
function(bx_add_test)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} bx_test_support GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  _bx_test_environment(env ${T_NAME})
  # A longer limit marks a longer run: CTest starts those first (it has no costs of its own in a
  # fresh build folder), so they do not end up alone at the end of a parallel run.
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
    COST ${T_TIMEOUT})
  if(T_SERIAL)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
  _bx_remember_labels(${T_NAME} ${T_LABELS})
endfunction()

# bx_add_fuzz(NAME name SOURCES ... [LIBS ...] CORPUS dir)
# A fuzz target defines LLVMFuzzerTestOneInput. With BX_FUZZ it is a libFuzzer program;
# otherwise it links our own driver, which replays the seed corpus and then mutates it for a
# few seconds. Either way CTest runs it under the label "fuzz".
function(bx_add_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} Threads::Threads)
  if(BX_FUZZ)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(args -max_total_time=${BX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048)
  else()
    target_link_libraries(${F_NAME} PRIVATE bx_fuzz_driver)
    set(args --seconds=${BX_FUZZ_SECONDS})
  endif()
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${F_NAME})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME fuzz.${F_NAME} COMMAND ${F_NAME} ${args} ${work} ${F_CORPUS})
  _bx_test_environment(env ${F_NAME})
  set_tests_properties(fuzz.${F_NAME} PROPERTIES LABELS fuzz ENVIRONMENT "${env}" TIMEOUT 120)
  _bx_remember_labels(${F_NAME} fuzz)
endfunction()

# bx_add_bench(NAME name SOURCES ... [LIBS ...]): built, never run by the tests.
function(bx_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark_main Threads::Threads)
endfunction()

# The usage requirements a target's link items hand to its compiles (definitions, options, include
# folders), followed through the items' own interface links: two programs whose own settings and
# these agree compile a source the same way.
function(_bx_compile_usage out target)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  set(usage "")
  while(queue)
    list(POP_FRONT queue item)
    # "::@(...)" and "::@" mark the folder a link item was named in: no compile sees them, and
    # they carry an address that changes with every configure (renaming the shared objects).
    if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^-" OR item MATCHES "^::@")
      continue()
    endif()
    if(NOT TARGET ${item})
      list(APPEND usage "item:${item}")
      continue()
    endif()
    get_target_property(real ${item} ALIASED_TARGET)
    if(real)
      set(item ${real})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(prop INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
                 INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES)
      get_target_property(value ${item} ${prop})
      if(value)
        foreach(v IN LISTS value)
          list(APPEND usage "${prop}:${v}")
        endforeach()
      endif()
    endforeach()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES usage)
  list(SORT usage)
  set(${out} "${usage}" PARENT_SCOPE)
endfunction()

# A source that several test programs list (the stand-ins, fixtures and drivers they share) is
# compiled once for each distinct way they compile it, as an object library whose objects each of
# them links; a program whose definitions differ (its own BX_... switches) gets its own variant.
# Run once every test program is declared, so that their later settings are seen.
function(_bx_share_test_sources)
  get_property(programs GLOBAL PROPERTY BX_TEST_TARGETS_all)
  set(users_of "")
  foreach(program IN LISTS programs)
    get_target_property(sources ${program} SOURCES)
    get_target_property(dir ${program} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|c)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      string(MD5 id "${path}")
      set_property(GLOBAL APPEND PROPERTY _BX_USERS_${id} ${program})
    endforeach()
  endforeach()

  set(shared_count 0)
  foreach(program IN LISTS programs)
    get_target_property(sources ${program} SOURCES)
    get_target_property(dir ${program} SOURCE_DIR)
    set(kept "")
    set(objects "")
    set(usage_known FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|c)$")
        list(APPEND kept ${source})
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      string(MD5 id "${path}")
      get_property(users GLOBAL PROPERTY _BX_USERS_${id})
      list(LENGTH users user_count)
      # A source with settings of its own in the program's folder stays where it is.
      set(own_settings "")
      foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_FLAGS GENERATED)
        get_source_file_property(value ${source} DIRECTORY ${dir} ${prop})
        if(value)
          set(own_settings "${prop}")
        endif()
      endforeach()
      if(user_count LESS 2 OR own_settings)
        list(APPEND kept ${source})
        continue()
      endif()
      if(NOT usage_known)
        _bx_compile_usage(usage ${program})
        set(settings "")
        foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES CXX_VISIBILITY_PRESET
                     VISIBILITY_INLINES_HIDDEN C_STANDARD C_EXTENSIONS)
          get_target_property(value ${program} ${prop})
          list(APPEND settings "${prop}=${value}")
        endforeach()
        set(usage_known TRUE)
      endif()
      string(MD5 key "${path};${settings};${usage}")
      string(SUBSTRING ${key} 0 10 key)
      cmake_path(GET path STEM stem)
      set(shared bx_shared_${stem}_${key})
      if(NOT TARGET ${shared})
        # The first user's settings, read at generation with everything its links hand down
        # (imported package targets are not visible from here, but they are from the user).
        add_library(${shared} OBJECT ${path})
        foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
          set_property(TARGET ${shared} PROPERTY ${prop} "$<TARGET_PROPERTY:${program},${prop}>")
        endforeach()
        foreach(prop CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN C_STANDARD C_EXTENSIONS)
          get_target_property(value ${program} ${prop})
          if(value)
            set_property(TARGET ${shared} PROPERTY ${prop} "${value}")
          endif()
        endforeach()
        math(EXPR shared_count "${shared_count} + 1")
      endif()
      list(APPEND objects "$<TARGET_OBJECTS:${shared}>")
    endforeach()
    if(objects)
      set_property(TARGET ${program} PROPERTY SOURCES ${kept} ${objects})
    endif()
  endforeach()
  message(STATUS "Shared test sources: ${shared_count} object libraries")
endfunction()

# Targets "bx_tests_<label>" build only the programs a label's tests need (the thread
# sanitizer run builds bx_tests_threads), and "bx_tests_all" builds every test program.
option(BX_SHARE_TEST_SOURCES "Compile the sources that several test programs list once per variant" ON)
function(bx_finish_test_groups)
  if(BX_SHARE_TEST_SOURCES)
    _bx_share_test_sources()
  endif()
  foreach(label IN LISTS BX_TEST_LABELS ITEMS all)
    get_property(targets GLOBAL PROPERTY BX_TEST_TARGETS_${label})
    add_custom_target(bx_tests_${label})
    if(targets)
      add_dependencies(bx_tests_${label} ${targets})
    endif()
  endforeach()
endfunction()

# Includes every "*.cmake" fragment of the calling folder, in name order, so that folders
# shared by several pieces of work get one fragment each instead of one contended list.
macro(bx_include_fragments)
  file(GLOB _bx_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _bx_fragments)
  foreach(_bx_fragment IN LISTS _bx_fragments)
    include(${_bx_fragment})
  endforeach()
endmacro()

# bx_split_test(name part:filter...): a test program whose cases take minutes together runs them
# as several CTest entries, "name.part" running the cases of the part's gtest filter, so that a
# parallel stage takes them side by side instead of ending on one program alone. Each part takes
# the original entry's properties as they stand at the call (labels, time limit, cost, processors,
# locks, the environment with a home of its own), so call it after the entry's last setting. The
# original entry keeps every case no part names (a negative filter): a case added later still runs,
# and each case runs once. The program is the target named as the test, run as bx_add_test runs it.
function(bx_split_test name)
  get_test_property(${name} ENVIRONMENT env)
  set(base_negative "")
  set(kept_env "")
  foreach(e IN LISTS env)
    if(e MATCHES "^GTEST_FILTER=(.*)$")
      set(base_negative "${CMAKE_MATCH_1}")
    else()
      list(APPEND kept_env "${e}")
    endif()
  endforeach()
  if(base_negative AND NOT base_negative MATCHES "^-")
    message(FATAL_ERROR "bx_split_test(${name}): it already runs only ${base_negative}")
  endif()
  string(REGEX REPLACE "^-" "" base_negative "${base_negative}")
  set(negative "${base_negative}")
  foreach(part IN LISTS ARGN)
    if(NOT part MATCHES "^([^:]+):([^-]+)$")
      message(FATAL_ERROR "bx_split_test(${name}): \"${part}\" is not part:filter (positive patterns only)")
    endif()
    set(entry ${name}.${CMAKE_MATCH_1})
    set(filter "${CMAKE_MATCH_2}")
    if(negative)
      string(APPEND negative ":")
    endif()
    string(APPEND negative "${filter}")
    if(base_negative)
      string(APPEND filter "-${base_negative}")
    endif()
    add_test(NAME ${entry} COMMAND ${name} --gtest_color=no)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testhome/${entry})
    set(entry_env "")
    foreach(e IN LISTS kept_env)
      string(REPLACE "/testhome/${name}" "/testhome/${entry}" e "${e}")
      list(APPEND entry_env "${e}")
    endforeach()
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${entry_env};GTEST_FILTER=${filter}")
    foreach(prop LABELS TIMEOUT COST PROCESSORS RESOURCE_LOCK RUN_SERIAL)
      get_test_property(${name} ${prop} value)
      if(NOT value STREQUAL "NOTFOUND")
        set_tests_properties(${entry} PROPERTIES ${prop} "${value}")
      endif()
    endforeach()
  endforeach()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${kept_env};GTEST_FILTER=-${negative}")
endfunction()
