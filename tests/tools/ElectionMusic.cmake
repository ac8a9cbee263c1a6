# The election page's music: both pieces are there, each long enough to be whole.
add_test(NAME test_tools_election_music
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/election_music.py --check)
_bx_test_environment(_bx_election_music_env test_tools_election_music)
set_tests_properties(test_tools_election_music PROPERTIES LABELS unit ENVIRONMENT "${_bx_election_music_env}" TIMEOUT 120)
