// Run-time defaults of the sanitized build (linked into each of its programs).

extern "C" {

// A report aborts, so that it can never pass for one of the runtime's own exit
// statuses.
const char* __asan_default_options() {
  return "abort_on_error=1:detect_leaks=1:strict_string_checks=1:"
         "check_initialization_order=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options() {
  return "abort_on_error=1:print_stacktrace=1";
}

// The interpreter library is not ours and not built with the sanitizers; what
// the checked C library calls catch inside it is left to it (it copies
// overlapping bytes with memcpy when a call of a name found nowhere returns a
// command's output, say).
const char* __asan_default_suppressions() {
  return "interceptor_via_lib:libregina.so\n";
}

// Tests compare standard error exactly: the list of suppressed leaks stays out.
const char* __lsan_default_options() {
  return "print_suppressions=0";
}

// Memory kept to the end of the process on purpose, which the leak checker
// would otherwise report at every exit:
// - the interpreter library (not built with the sanitizers) keeps its own;
// - the runtime never releases the argument copy (its only strdup); the
//   program it keeps stays reachable. Everything else is still checked.
const char* __lsan_default_suppressions() {
  return "leak:libregina.so\n"
         "leak:__interceptor_strdup\n";
}

}  // extern "C"
