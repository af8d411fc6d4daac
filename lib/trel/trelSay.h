// trelSay: debug printers for int and float arrays.
#ifndef TREL_SAY_H
#define TREL_SAY_H

// Stateless: each call prints its array and keeps nothing.

void sayIntArray(const char *name, const int *data, int numEles);
void sayFloatArray(const char *name, const float *data, int numEles);

#endif
