/* String helpers and small process facts (program name, home directory). */
#ifndef ILVO_STRFUNCS_H
#define ILVO_STRFUNCS_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

/* Copies answer newly allocated strings that the caller frees with
 * ilvo_free; a NULL string copies to NULL. */
ilvochar *ilvo_strdup(const ilvochar *str);
ilvochar *ilvo_strndup(const ilvochar *str, ilvouint n);
ilvochar *ilvo_strdup_printf(const ilvochar *format, ...) ILVO_GNUC_PRINTF(1, 2);
ilvochar *ilvo_strdup_vprintf(const ilvochar *format, va_list args);
/* Joins the strings up to the first NULL argument. */
ilvochar *ilvo_strconcat(const ilvochar *string1, ...);
/* Joins a NULL-terminated vector with a separator (NULL: none). */
ilvochar *ilvo_strjoinv(const ilvochar *separator, ilvochar **str_array);
/* Splits at every occurrence of the delimiter; at most max_tokens pieces
 * when max_tokens > 0, the last holding the rest.  Free with ilvo_strfreev. */
ilvochar **ilvo_strsplit(const ilvochar *string, const ilvochar *delimiter,
                         ilvoint max_tokens);
void ilvo_strfreev(ilvochar **str_array);

ilvoint ilvo_strcasecmp(const ilvochar *s1, const ilvochar *s2);
ilvoint ilvo_strncasecmp(const ilvochar *s1, const ilvochar *s2, ilvouint n);
/* In-place changes; each answers its argument. */
ilvochar *ilvo_strdown(ilvochar *string);
ilvochar *ilvo_strup(ilvochar *string);
ilvochar *ilvo_strstrip(ilvochar *string);

/* Formatted output into a buffer of n bytes, always terminated. */
ilvoint ilvo_snprintf(ilvochar *buffer, ilvoulong n, const ilvochar *format, ...)
    ILVO_GNUC_PRINTF(3, 4);

/* The text for an errno value; never NULL, owned by the library. */
const ilvochar *ilvo_strerror(ilvoint errnum);

/* Prints to standard output, or through the handler set for it. */
typedef void (*IlvoPrintFunc)(const ilvochar *string);
void ilvo_print(const ilvochar *format, ...) ILVO_GNUC_PRINTF(1, 2);
IlvoPrintFunc ilvo_set_print_handler(IlvoPrintFunc func);

/* The program name, as the application or toolkit start-up set it. */
ilvochar *ilvo_get_prgname(void);
void ilvo_set_prgname(const ilvochar *prgname);

/* The user's home directory: $HOME, else the user database; may be NULL. */
ilvochar *ilvo_get_home_dir(void);
ilvochar *ilvo_getenv(const ilvochar *variable);

/* Runs func at process exit, the last registered first. */
typedef void (*IlvoVoidFunc)(void);
void ilvo_atexit(IlvoVoidFunc func);

ILVO_END_DECLS

#endif /* ILVO_STRFUNCS_H */
