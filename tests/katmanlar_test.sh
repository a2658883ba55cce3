#!/usr/bin/env bash
# The layers: every include of our own headers points down the layers (the top
# CMakeLists.txt names them), never up or across to the windows. A wrong-way include
# fails here with its file and line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# What each folder may include, besides its own headers.
declare -A izin=(
  [platform/db]="platform/db/sqlite platform/db/pg"
  [platform/db/sqlite]="platform/db"
  [platform/db/pg]="platform/db"
  [platform/dosya]="platform/db"
  [data]="platform/db platform/dosya"
  [library]="platform/db platform/dosya data"
  [files]="platform/db platform/dosya data library"
  [platform/ui]="platform/db platform/dosya"
  [platform/report]="platform/db platform/dosya platform/ui"
  [print]="platform/db platform/dosya platform/ui platform/report data library"
  [forms]="platform/db platform/dosya platform/ui platform/report data library files print"
  [app]="platform/db platform/dosya platform/ui platform/report data library files print forms"
  [tools]="platform/db platform/dosya platform/ui platform/report data library files print"
)

hatalar=0
for klasor in "${!izin[@]}"; do
  izinli=" $klasor ${izin[$klasor]} "
  if ! compgen -G "$klasor/*.cpp" >/dev/null; then
    echo "$klasor: katmanın kaynağı yok (klasör taşındıysa bu liste de değişmeli)"
    hatalar=$((hatalar + 1))
  fi
  while IFS= read -r satir; do
    dosya=${satir%%:*}
    geri=${satir#*:}
    no=${geri%%:*}
    [[ ${geri#*:} =~ \"([^\"]+)\" ]] || continue
    baslik=${BASH_REMATCH[1]}
    [[ $baslik != */* ]] && continue
    hedef=${baslik%/*}
    # The engines' own folders belong to the database layer.
    [[ $hedef == platform/db/* && $klasor != platform/db* ]] && hedef=platform/db
    if [[ $izinli != *" $hedef "* ]]; then
      echo "$dosya:$no: $klasor, $hedef katmanına bakamaz: $baslik"
      hatalar=$((hatalar + 1))
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$klasor"/*.cpp "$klasor"/*.h 2>/dev/null || true)
done

# The tools never link the windows.
if grep -nE 'target_link_libraries\((kutuphane-[a-z-]+|kutuphane_arac) .*kutuphane_pencereler' CMakeLists.txt; then
  echo "CMakeLists.txt: bir araç pencereleri bağlıyor"
  hatalar=$((hatalar + 1))
fi

if ((hatalar > 0)); then
  echo "FAIL: katmanlara aykırı $hatalar içerme"
  exit 1
fi
echo "katmanlar: her içerme kendi yönünde"
