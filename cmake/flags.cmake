# Compiler flags shared by every target.

add_compile_options(-Wall -Wextra -Werror=format-security -Wformat=2 -ffp-contract=off -fno-fast-math)
# GCC 12 warns wrongly about overlapping copies inside std::string assignments.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
if(VT_WERROR)
  add_compile_options(-Werror)
endif()

# Every narrow string literal of the system is CP932, as in the game's files and on
# screen. Source files are UTF-8; the compiler converts the literals once, here, so
# no code converts or marks them by hand. clang has no converter: its builds (the
# fuzz targets) keep UTF-8 literals, which changes message bytes and nothing else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932)
  set(VT_CP932_LITERALS ON)
else()
  set(VT_CP932_LITERALS OFF)
endif()

if(VT_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VT_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VT_SANITIZE must be '', 'address' or 'thread'")
endif()

# Fuzz builds instrument all code for coverage and memory errors; the fuzz
# programs add libFuzzer's main when they link.
if(VT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage_ignore.txt)
  add_link_options(-fsanitize=address,undefined)
  # The record reader and the Vector meter run for every member, list and
  # allocation of every record read: their comparisons are of sizes and
  # counts, not of values a loader decides on, and tracing them took about 40 %
  # of each save fuzz run. Their edges are still traced.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/data/data_object.cpp ${CMAKE_SOURCE_DIR}/shell/vector.cpp
                              DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
endif()
