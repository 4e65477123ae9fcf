# The fuzzing build: every source (engine and targets) compiled with libFuzzer's
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, and
# KZ8_FUZZING, which turns the engine's fatal error into an exception the
# targets catch (see src/core/log.h). The targets themselves link the fuzzer's
# main with -fsanitize=fuzzer (tests/fuzz/CMakeLists.txt).
#
# Debian's clang keeps the fuzzer runtime in libclang-rt-<version>-dev, which the
# compiler package only recommends; scripts/install-deps.sh names it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KZ8_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_compile_definitions(KZ8_FUZZING)
add_link_options(-fsanitize=address,undefined)
