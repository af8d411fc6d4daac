// trelCharBones: the per-vertex bone table of the character model res/model/PSS1.obj.
#ifndef TREL_CHAR_BONES_H
#define TREL_CHAR_BONES_H

// Generated data, defined in trelCharBones.cpp by tools/resGen together with the model, in the vertex
// numbering the model reader produces. Lives for the whole process; indexOrderer swaps pairs in place at
// bone set-up, so it is not const.
//   Per vertex two ints: the first and second bone (-1 for none). Legs: hip 0 / knee 1 at -x, hip 2 / knee 3
//   at +x; arms: shoulder 4 / elbow 7 at +x, shoulder 5 / elbow 6 at -x. A thigh or upper arm vertex has
//   (hip or shoulder, -1); a shin, foot, forearm or hand vertex has the pair; the body has (-1, -1).
extern int boneIndexs[];
extern const int boneIndexsCount;  // ints in boneIndexs: twice the model's vertex count

#endif
