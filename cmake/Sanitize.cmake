# SCRIPACK_SANITIZE=ON: everything, the runtime and every test program, is built
# with AddressSanitizer and UndefinedBehaviorSanitizer, and any report ends the
# program. Included before any target is made, so that every target gets it.
set(SCRIPACK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                             -fno-omit-frame-pointer)
add_compile_options(${SCRIPACK_SANITIZER_FLAGS})
add_link_options(${SCRIPACK_SANITIZER_FLAGS})
# Lets the few tests that cannot run under the sanitizers (address-space
# limits) leave those cases out.
add_compile_definitions(SCRIPACK_SANITIZED=1)

# The sanitizers' run-time defaults are compiled into every program of this
# build rather than passed in the environment: tests start programs with
# environments of their own, and the defaults must hold there too.
add_library(scripack_sanitizer_defaults OBJECT src/config/sanitizer_defaults.cc)
link_libraries(scripack_sanitizer_defaults)

# Sanitized programs run several times slower, and the end-to-end sweeps start
# hundreds of them: the time limit is there to catch a hang, not slowness.
set(SCRIPACK_TEST_TIMEOUT 240 CACHE STRING "Seconds a test case may take")
