# The candidate art generator's check: every committed model, picture, data file and sound
# rebuilds from the generator (texts byte for byte, pictures pixel for pixel); the contact
# sheets of every icon and configuration land in the build folder for review.
add_test(NAME test_tools_candidate_art
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/candidate-art/make_candidate_art.py --check
          --sheets ${CMAKE_BINARY_DIR}/candidate-art-sheets)
_bx_test_environment(_bx_candidate_art_env test_tools_candidate_art)
set_tests_properties(test_tools_candidate_art PROPERTIES LABELS unit ENVIRONMENT "${_bx_candidate_art_env}" TIMEOUT 300)
