/*
 * An example Lumetra plug-in: the headlines of a page are the texts of its
 * <h2> elements (tags inside them dropped, blanks squeezed), each one line
 * ended by CR LF. The page arrives as the path of the definition's page
 * cache, the file the program keeps of the last fetched page.
 *
 * Build: cc -shared -fPIC -o headline_plugin.so headline_plugin.c
 * Install: copy the library and descript.txt into a folder of its own under
 * the data folder's "plugin" folder; the next bar that opens registers it.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#define EXPORT __attribute__((visibility("default")))

static const char kVersion[] = "headline_plugin 1.0";

/* The plug-in's folder, from "load": a place for its own settings. */
static char g_folder[257];

/* The version text in memory from malloc; the program frees it. */
EXPORT char* getversion(int32_t* length) {
  char* text = malloc(sizeof kVersion);
  if (!text) return NULL;
  memcpy(text, kVersion, sizeof kVersion);
  *length = (int32_t)(sizeof kVersion - 1);
  return text;
}

EXPORT void load(char* folder, int32_t size) {
  size_t n = strnlen(folder, (size_t)size);
  if (n >= sizeof g_folder) n = sizeof g_folder - 1;
  memcpy(g_folder, folder, n);
  g_folder[n] = '\0';
}

static char* ReadFile(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  char* data = NULL;
  if (fseek(f, 0, SEEK_END) == 0) {
    long n = ftell(f);
    if (n >= 0 && fseek(f, 0, SEEK_SET) == 0 && (data = malloc((size_t)n + 1)) != NULL) {
      *size = (long)fread(data, 1, (size_t)n, f);
      data[*size] = '\0';
    }
  }
  fclose(f);
  return data;
}

/* Appends the text between `from` and `to` without its tags, blanks squeezed
 * and trimmed, then CR LF; nothing for an empty heading. */
static size_t AppendHeading(char* out, size_t at, const char* from, const char* to) {
  size_t start = at;
  int inTag = 0, blank = 0;
  for (const char* p = from; p < to; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c == '<') inTag = 1;
    else if (c == '>') inTag = 0;
    else if (inTag) continue;
    else if (c <= ' ') blank = 1;
    else {
      if (blank && at > start) out[at++] = ' ';
      blank = 0;
      out[at++] = (char)c;
    }
  }
  if (at == start) return at;
  out[at++] = '\r';
  out[at++] = '\n';
  return at;
}

/* The headlines of the page cache at `path`: every <h2> ... </h2>. */
EXPORT char* execute(char* path, int32_t* length) {
  long size = 0;
  char* page = ReadFile(path, &size);
  if (!page) return NULL;
  /* Each heading's text is shorter than its markup, plus CR LF. */
  char* out = malloc((size_t)size * 2 + 1);
  size_t at = 0;
  if (out) {
    const char* p = page;
    while ((p = strchr(p, '<')) != NULL) {
      if (strncasecmp(p, "<h2", 3) != 0 || (p[3] != '>' && p[3] != ' ')) {
        ++p;
        continue;
      }
      const char* text = strchr(p, '>');
      if (!text) break;
      ++text;
      const char* end = text;
      while (*end && strncasecmp(end, "</h2>", 5) != 0) ++end;
      if (!*end) break;
      at = AppendHeading(out, at, text, end);
      p = end + 5;
    }
    out[at] = '\0';
    *length = (int32_t)at;
  }
  free(page);
  return out;
}

EXPORT void unload(void) { g_folder[0] = '\0'; }
