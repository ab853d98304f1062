/* Plug-ins that go wrong in one way each, chosen by FAULT when built:
 * crash (execute dereferences null), hang (execute never returns),
 * no_unload (an export is missing), null_version (getversion gives nothing),
 * wrong_length (execute claims far more than it returns),
 * chatty (prints to stdout before answering). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))
#define IS(name) (strcmp(FAULT, name) == 0)

static char* Copy(const char* text, int32_t* length) {
  size_t n = strlen(text);
  char* out = malloc(n + 1);
  memcpy(out, text, n + 1);
  *length = (int32_t)n;
  return out;
}

EXPORT char* getversion(int32_t* length) {
  if (IS("null_version")) return NULL;
  return Copy("faulty 1", length);
}

EXPORT void load(char* folder, int32_t size) { (void)folder, (void)size; }

EXPORT char* execute(char* path, int32_t* length) {
  (void)path;
  if (IS("crash")) {
    volatile int* nowhere = NULL;
    *nowhere = 1;
  }
  if (IS("hang"))
    for (;;) pause();
  if (IS("chatty")) {
    printf("noise on stdout\n");
    fflush(stdout);
  }
  char* out = Copy("faulty headline\r\n", length);
  if (IS("wrong_length")) *length = 1 << 30;
  return out;
}

#ifndef NO_UNLOAD
EXPORT void unload(void) {}
#endif
