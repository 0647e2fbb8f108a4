// The id table: from the X id of a window, pixmap or font to the record
// registered under it, so that an incoming event finds its window.
//
// The table is made on first use and lives as long as the process.  Each
// registered record keeps the id it is registered under; the table is
// keyed by that id's value.
#include <unordered_map>

#include "noxlib/noxinternal.h"

namespace {

// Fonts share the id space with drawables; each entry remembers which it
// is, so that an id another client names in an event can only ever find a
// window or pixmap record where one is looked for.
struct XidEntry {
  ilvopointer data;
  NoxXidKind kind;
};

using XidTable = std::unordered_map<ilvouint32, XidEntry>;

// Reached through a pointer and never destroyed, so that lookups from exit
// handlers still find a table.
XidTable *xid_table = nullptr;

}  // namespace

void nox_xid_table_insert_kind(ilvouint32 xid, ilvopointer data, NoxXidKind kind) {
  if (!xid_table) xid_table = new XidTable;
  (*xid_table)[xid] = {data, kind};
}

ilvopointer nox_xid_table_lookup_kind(ilvouint32 xid, NoxXidKind kind) {
  if (!xid_table) return nullptr;
  auto found = xid_table->find(xid);
  if (found == xid_table->end() || found->second.kind != kind) return nullptr;
  return found->second.data;
}

void nox_xid_table_insert(ilvouint32 *xid, ilvopointer data) {
  ilvo_return_if_fail(xid != NULL);
  nox_xid_table_insert_kind(*xid, data, NOX_XID_DRAWABLE);
}

void nox_xid_table_remove(ilvouint32 xid) {
  if (xid_table) xid_table->erase(xid);
}

ilvopointer nox_xid_table_lookup(ilvouint32 xid) {
  if (!xid_table) return nullptr;
  auto found = xid_table->find(xid);
  return found == xid_table->end() ? nullptr : found->second.data;
}
