#!/bin/sh
# The layer rule of the engine's directories: a module includes headers of its
# own directory and of the directories its rule names, nothing above. Knowledge
# that lives higher up reaches a low module through a hook registered by its
# owner, so an include that breaks the rule is a design fault, not a style
# point: this check names each such include by file and line.
#
# Usage: check_layers.sh [source-root]   (default: the current directory)
#
# Files come from `git ls-files` when the root is a git checkout, else from
# find. Only quoted includes count; a quoted include names a directory of the
# tree when its first path part is a top-level directory of the root.
set -eu

root=${1:-.}
cd "$root"

# One rule per line: a directory, then the other top-level directories its
# files may include from (its own is always allowed). Lines starting with #
# are rules not yet in force.
RULES='
core
platform core
'

list_files() {
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
		git ls-files
	else
		find . -type f | sed 's|^\./||'
	fi
}

files=$(list_files | grep -E '\.(h|hpp|inc|cpp|cc)$' || true)
top_dirs=$(list_files | sed -n 's|^\([^/]*\)/.*|\1|p' | sort -u)

failures=0
rules=$(printf '%s\n' "$RULES" | sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d')
while read -r module allowed; do
	[ -n "$module" ] || continue
	for file in $(printf '%s\n' "$files" | grep "^$module/" || true); do
		violations=$(awk -v module="$module" -v allowed="$allowed" -v tops="$(echo $top_dirs)" -v file="$file" '
			BEGIN {
				n = split(tops, t, " ")
				for (i = 1; i <= n; ++i) top[t[i]] = 1
				ok[module] = 1
				permitted = module "/"
				n = split(allowed, a, " ")
				for (i = 1; i <= n; ++i) {
					ok[a[i]] = 1
					permitted = permitted (i == n ? " and " : ", ") a[i] "/"
				}
			}
			/^[ \t]*#[ \t]*include[ \t]*"/ {
				header = $0
				sub(/^[^"]*"/, "", header)
				sub(/".*$/, "", header)
				dir = header
				if (sub(/\/.*$/, "", dir) == 0) next
				if ((dir in top) && !(dir in ok))
					printf "%s:%d: includes \"%s\", but %s/ may include only %s\n", file, FNR, header, module, permitted
			}' "$file")
		if [ -n "$violations" ]; then
			printf '%s\n' "$violations"
			failures=$((failures + $(printf '%s\n' "$violations" | wc -l)))
		fi
	done
done <<RULES_END
$rules
RULES_END

if [ "$failures" -ne 0 ]; then
	echo "layering: $failures include(s) break the layer rules"
	exit 1
fi
echo "layering: every include keeps to the layer rules"
