# SCRIPACK_FUZZ=ON (with clang): the code is instrumented for libFuzzer, with
# AddressSanitizer and UBSan, and tests/fuzz builds the `container_fuzzer`.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SCRIPACK_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
set(SCRIPACK_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
add_compile_options(${SCRIPACK_FUZZ_FLAGS})
add_link_options(${SCRIPACK_FUZZ_FLAGS})
