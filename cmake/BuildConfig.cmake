# The scramble settings are shared by the runtime and the producer of one build:
# a runtime only accepts containers scrambled with the values it was built with.
set(SCRIPACK_KEY_CONSTANT "0x5C41A7E3" CACHE STRING
    "32-bit constant combined with the scramble key in each container header")
set(SCRIPACK_CHAIN_BYTE "0xA5" CACHE STRING
    "8-bit value the descrambler chains from before the first body byte")

function(scripack_parse_setting name max out)
  set(text "${${name}}")
  if(NOT text MATCHES "^(0[xX][0-9a-fA-F]+|[0-9]+)$")
    message(FATAL_ERROR "${name}='${text}' is not a decimal or 0x-hexadecimal number")
  endif()
  string(LENGTH "${text}" length)
  if(length GREATER 12)
    message(FATAL_ERROR "${name}='${text}' does not fit in its width")
  endif()
  math(EXPR value "${text}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR decimal "${text}")
  math(EXPR max_decimal "${max}")
  if(decimal GREATER max_decimal)
    message(FATAL_ERROR "${name}='${text}' is larger than ${max}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

scripack_parse_setting(SCRIPACK_KEY_CONSTANT 0xFFFFFFFF SCRIPACK_KEY_CONSTANT_VALUE)
scripack_parse_setting(SCRIPACK_CHAIN_BYTE 0xFF SCRIPACK_CHAIN_BYTE_VALUE)

# What a standalone runtime records of the settings: a fingerprint, enough to
# tell two builds apart without showing the values themselves.
string(SHA256 settings_digest
       "scramble ${SCRIPACK_KEY_CONSTANT_VALUE} ${SCRIPACK_CHAIN_BYTE_VALUE}")
string(SUBSTRING "${settings_digest}" 0 16 SCRIPACK_SETTINGS_FINGERPRINT)

set(SCRIPACK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/src/config/build_config.h.in
               ${SCRIPACK_GENERATED_DIR}/build_config.h @ONLY)
