/* Basic types and macros of the Ilvo utility library. */
#ifndef ILVO_TYPES_H
#define ILVO_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>
#include <limits.h>

/* Public declarations are C, and they are the only symbols the shared
 * libraries show: the sources build with hidden visibility and every
 * public header wraps its declarations in these two macros. */
#ifdef __cplusplus
#define ILVO_BEGIN_DECLS \
  _Pragma("GCC visibility push(default)") extern "C" {
/* Undoes the opening macro in reverse order: first the extern "C" brace, then the visibility. */
#define ILVO_END_DECLS } _Pragma("GCC visibility pop")
#else
#define ILVO_BEGIN_DECLS _Pragma("GCC visibility push(default)")
#define ILVO_END_DECLS _Pragma("GCC visibility pop")
#endif

/* Gives the C types library names and adds small macros for limits, structure access, pointer
   packing and compiler hints. The names with a bit count have fixed widths, while ilvolong and
   ilvoulong follow the platform's long. ilvoboolean is a plain int, so test it for zero rather
   than compare it with TRUE. */
typedef char ilvochar;
typedef unsigned char ilvouchar;
typedef short ilvoshort;
typedef unsigned short ilvoushort;
typedef int ilvoint;
typedef unsigned int ilvouint;
typedef long ilvolong;
typedef unsigned long ilvoulong;
typedef float ilvofloat;
typedef double ilvodouble;
typedef int ilvoboolean;
typedef void *ilvopointer;
typedef const void *ilvoconstpointer;
typedef int8_t ilvoint8;
typedef uint8_t ilvouint8;
typedef int16_t ilvoint16;
typedef uint16_t ilvouint16;
typedef int32_t ilvoint32;
typedef uint32_t ilvouint32;
typedef int64_t ilvoint64;
typedef uint64_t ilvouint64;
typedef size_t ilvosize;

#ifndef FALSE
#define FALSE (0)
#endif
#ifndef TRUE
#define TRUE (!FALSE)
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

#define ILVO_MAXINT INT_MAX
#define ILVO_MININT INT_MIN
#define ILVO_MAXUINT UINT_MAX

/* This and the next three macros may evaluate an argument twice, so pass nothing with side
   effects: ILVO_MAX(i++, 3) with i = 5 yields 6 and leaves i at 7. */
#define ILVO_MAX(a, b) (((a) > (b)) ? (a) : (b))
#define ILVO_MIN(a, b) (((a) < (b)) ? (a) : (b))
#define ILVO_ABS(a) (((a) < 0) ? -(a) : (a))
#define ILVO_CLAMP(x, low, high) \
  (((x) > (high)) ? (high) : (((x) < (low)) ? (low) : (x)))
/* Needs a real array, since a pointer would give the size of the pointer divided by that of an
   element. */
#define ILVO_N_ELEMENTS(arr) (sizeof(arr) / sizeof((arr)[0]))
#define ILVO_STRUCT_OFFSET(type, member) ((ilvolong)offsetof(type, member))
/* The cast to a byte pointer makes offset count bytes, as ILVO_STRUCT_OFFSET gives them. */
#define ILVO_STRUCT_MEMBER_P(p, offset) \
  ((ilvopointer)((ilvouint8 *)(p) + (ilvolong)(offset)))
#define ILVO_STRUCT_MEMBER(type, p, offset) \
  (*(type *)ILVO_STRUCT_MEMBER_P((p), (offset)))

/* The step through long avoids a direct cast between a pointer and a narrower int. Only values
   that fit an int survive the round trip. */
#define ILVO_POINTER_TO_INT(p) ((ilvoint)(ilvolong)(p))
#define ILVO_POINTER_TO_UINT(p) ((ilvouint)(ilvoulong)(p))
#define ILVO_INT_TO_POINTER(i) ((ilvopointer)(ilvolong)(i))
#define ILVO_UINT_TO_POINTER(u) ((ilvopointer)(ilvoulong)(u))

#define ILVO_STRINGIFY_ARG(x) #x
/* The extra level expands x first: with N defined as 5, this gives "5", while
   ILVO_STRINGIFY_ARG(N) gives "N". */
#define ILVO_STRINGIFY(x) ILVO_STRINGIFY_ARG(x)

#if defined(__GNUC__)
/* The double negation turns any nonzero value into 1, the value the hint compares with. */
#define ILVO_LIKELY(e) (__builtin_expect(!!(e), 1))
#define ILVO_UNLIKELY(e) (__builtin_expect(!!(e), 0))
/* f is the position of the format argument and a that of the first value to check, both counted
   from 1. */
#define ILVO_GNUC_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define ILVO_GNUC_NORETURN __attribute__((noreturn))
#else
#define ILVO_LIKELY(e) (e)
#define ILVO_UNLIKELY(e) (e)
#define ILVO_GNUC_PRINTF(f, a)
#define ILVO_GNUC_NORETURN
#endif

/* Callback shapes shared by the containers and the main loop. */
typedef void (*IlvoDestroyNotify)(ilvopointer data);
typedef void (*IlvoFunc)(ilvopointer data, ilvopointer user_data);
typedef ilvoint (*IlvoCompareFunc)(ilvoconstpointer a, ilvoconstpointer b);
typedef ilvouint (*IlvoHashFunc)(ilvoconstpointer key);
typedef ilvoboolean (*IlvoEqualFunc)(ilvoconstpointer a, ilvoconstpointer b);
typedef void (*IlvoHFunc)(ilvopointer key, ilvopointer value, ilvopointer user_data);
typedef ilvoboolean (*IlvoHRFunc)(ilvopointer key, ilvopointer value, ilvopointer user_data);
typedef void (*IlvoFreeFunc)(ilvopointer data);

#endif /* ILVO_TYPES_H */
