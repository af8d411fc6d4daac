// trelSay: debug printers for int and float arrays, one line each on standard output.
#include "trel/trelSay.h"

#include <cstdio>

void sayIntArray(const char *name, const int *data, int numEles) {
  printf("%s {", name);
  for (int i = 0; i < numEles; i++) {
    printf(i ? ", %d" : " %d", data[i]);
  }
  printf("}\n");
}

void sayFloatArray(const char *name, const float *data, int numEles) {
  printf("%s {", name);
  for (int i = 0; i < numEles; i++) {
    printf(i ? ", %f" : " %f", data[i]);
  }
  printf("}\n");
}
