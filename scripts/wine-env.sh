# Sourced by the scripts that start Wine: the environment every Wine process of the
# project shares, so that a prefix, its services and the programs in it agree.
wine_env_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Only Wine's own fonts (see wine-fonts.conf).
export FONTCONFIG_FILE="$wine_env_dir/wine-fonts.conf"
# Bump when the way prefixes are made changes, so that older prefixes are made anew.
wine_prefix_version=2
