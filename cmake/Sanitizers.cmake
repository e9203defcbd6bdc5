# ZENTRAVO_SANITIZE builds every target that follows, our libraries, tests and
# programs alike, with AddressSanitizer and UndefinedBehaviorSanitizer. Any report
# ends the process, so that a test run that meets one fails.
option(ZENTRAVO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# They are compiled at -O1, whatever the build type: fast enough to run, as
# AddressSanitizer's authors advise, quicker to build than -O2, and with less
# optimised away of what the checks look at.
if(ZENTRAVO_SANITIZE)
  set(ZENTRAVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZENTRAVO_SANITIZER_FLAGS} -O1)
  add_link_options(${ZENTRAVO_SANITIZER_FLAGS})
endif()
