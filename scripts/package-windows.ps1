# Cuts a Windows release from the Visual Studio builds (presets windows-msvc
# and windows-msvc-updater), the same package and manifest as
# scripts/package.sh --windows:
#   powershell -File scripts/package-windows.ps1 -Version 4.0.1 [-PartMiB 50] [-BaseUrl URL]
# Run it from a Developer PowerShell for Visual Studio 2022 (dumpbin.exe on
# PATH, VCToolsRedistDir set), with windeployqt from the Qt vcpkg built.
# The package holds every DLL the programs import that Windows does not ship
# (Qt's with its plugins, vcpkg's, the Visual C++ runtime); QLTUpdater.exe is
# the static one, which the window copies alone into a temporary folder.
param(
  [Parameter(Mandatory = $true)][string]$Version,
  [int]$PartMiB = 0,
  [string]$BaseUrl = ""
)
$ErrorActionPreference = "Stop"
$root = Split-Path -Parent $PSScriptRoot
$build = if ($env:QUILLET_BUILD_DIR) { $env:QUILLET_BUILD_DIR } else { Join-Path $root "build-msvc" }
$updaterBuild = if ($env:QUILLET_UPDATER_BUILD_DIR) { $env:QUILLET_UPDATER_BUILD_DIR } else { Join-Path $root "build-msvc-updater" }
$dist = if ($env:QUILLET_DIST_DIR) { $env:QUILLET_DIST_DIR } else { Join-Path $root "dist" }
$Version = $Version.TrimStart("v")
if (-not $BaseUrl) { $BaseUrl = "https://code.quillet.example/quillet/quillet/releases/download/v$Version" }
$name = "Quillet-$Version-windows-x86_64"

$stage = Join-Path ([System.IO.Path]::GetTempPath()) ("qlt-package-" + [guid]::NewGuid())
$top = Join-Path $stage "Quillet-$Version"
cmake --install $build --config RelWithDebInfo --prefix $top
if ($LASTEXITCODE -ne 0) { throw "cmake --install failed" }
# The static QLTUpdater.exe over the one linked against vcpkg's DLLs.
cmake --install $updaterBuild --config RelWithDebInfo --prefix $top
if ($LASTEXITCODE -ne 0) { throw "cmake --install of the updater build failed (preset windows-msvc-updater)" }
# Qt's DLLs and plugins beside the window.
$deploy = Get-Command windeployqt.exe -ErrorAction SilentlyContinue
if (-not $deploy) { throw "windeployqt.exe is not on PATH (vcpkg's tools\qt5\bin)" }
& $deploy.Source --release --no-translations --no-compiler-runtime (Join-Path $top "quillet.exe")
if ($LASTEXITCODE -ne 0) { throw "windeployqt failed" }
# Every DLL vcpkg built (OpenCV, libxml2, SQLite, libzip, zlib, libpng,
# OpenSSL, ...) and the Visual C++ runtime, beside the programs.
$vcpkgBin = Join-Path $build "vcpkg_installed\x64-windows\bin"
if (-not (Test-Path $vcpkgBin)) { throw "no $vcpkgBin (configure with the windows-msvc preset)" }
Copy-Item -Force (Join-Path $vcpkgBin "*.dll") $top
if (-not $env:VCToolsRedistDir) { throw "VCToolsRedistDir is not set (run from a Developer PowerShell)" }
$crt = Get-ChildItem -Directory (Join-Path $env:VCToolsRedistDir "x64") -Filter "Microsoft.VC*.CRT" | Select-Object -First 1
if (-not $crt) { throw "no Visual C++ runtime under $env:VCToolsRedistDir\x64" }
Copy-Item -Force (Join-Path $crt.FullName "*.dll") $top

# Every import of every program and DLL is in the package or part of Windows.
$system = Get-Content (Join-Path $PSScriptRoot "windows-system-dlls.txt") |
  Where-Object { $_ -and -not $_.StartsWith("#") } | ForEach-Object { $_.ToLowerInvariant() }
$shipped = Get-ChildItem -Path $top -File -Filter "*.dll" | ForEach-Object { $_.Name.ToLowerInvariant() }
$missing = @()
foreach ($file in Get-ChildItem -Path $top -Recurse -File -Include "*.exe", "*.dll") {
  $imports = & dumpbin.exe /nologo /dependents $file.FullName |
    Where-Object { $_ -match "^\s+\S+\.(dll|drv)$" } | ForEach-Object { $_.Trim().ToLowerInvariant() }
  if ($LASTEXITCODE -ne 0) { throw "dumpbin failed on $($file.FullName)" }
  foreach ($dll in $imports) {
    if ($dll.StartsWith("api-ms-win-") -or $dll.StartsWith("ext-ms-win-")) { continue }
    if ($system -contains $dll -or $shipped -contains $dll) { continue }
    $missing += "$($file.Name) needs $dll"
  }
}
if ($missing.Count -gt 0) { throw ("DLLs neither in the package nor part of Windows:`n" + ($missing -join "`n")) }
$updaterImports = & dumpbin.exe /nologo /dependents (Join-Path $top "QLTUpdater.exe") |
  Where-Object { $_ -match "^\s+\S+\.dll$" } | ForEach-Object { $_.Trim().ToLowerInvariant() } |
  Where-Object { -not ($system -contains $_) -and -not $_.StartsWith("api-ms-win-") }
if ($updaterImports) { throw "QLTUpdater.exe is not static: it imports $($updaterImports -join ', ')" }

Set-Content -Path (Join-Path $top "version.txt") -Value "v$Version" -NoNewline -Encoding ascii
Add-Content -Path (Join-Path $top "version.txt") -Value "`n" -NoNewline
# The list of what the installation holds, the stamp and Qt's files among it.
$files = Get-ChildItem -Path $top -Recurse -File |
  Where-Object { $_.Name -ne "installed-files.txt" } |
  ForEach-Object { $_.FullName.Substring($top.Length + 1).Replace("\", "/") } |
  Sort-Object -CaseSensitive
[System.IO.File]::WriteAllText((Join-Path $top "installed-files.txt"), (($files -join "`n") + "`n"))

# Members in byte order with one fixed time, as package.sh writes them.
New-Item -ItemType Directory -Force -Path $dist | Out-Null
$zipPath = Join-Path $dist "$name.zip"
Remove-Item -Force -ErrorAction SilentlyContinue $zipPath, (Join-Path $dist "update.json")
Add-Type -AssemblyName System.IO.Compression, System.IO.Compression.FileSystem
$fixed = [DateTimeOffset]::new(2000, 1, 1, 0, 0, 0, [TimeSpan]::Zero)
$zip = [System.IO.Compression.ZipFile]::Open($zipPath, "Create")
try {
  $members = Get-ChildItem -Path $top -Recurse -File |
    ForEach-Object { "Quillet-$Version/" + $_.FullName.Substring($top.Length + 1).Replace("\", "/") } |
    Sort-Object -CaseSensitive
  foreach ($member in $members) {
    $source = Join-Path $stage ($member.Replace("/", "\"))
    $entry = [System.IO.Compression.ZipFileExtensions]::CreateEntryFromFile($zip, $source, $member, "Optimal")
    $entry.LastWriteTime = $fixed
  }
} finally { $zip.Dispose() }
Remove-Item -Recurse -Force $stage

function Get-Digest($path) { (Get-FileHash -Algorithm SHA256 -Path $path).Hash.ToLowerInvariant() }
$manifest = [ordered]@{
  version = "v$Version"; notes = ""; sha256 = (Get-Digest $zipPath); size = (Get-Item $zipPath).Length
}
if ($PartMiB -gt 0) {
  $bytes = [System.IO.File]::ReadAllBytes($zipPath)
  $partSize = $PartMiB * 1MB
  $parts = @()
  for ($i = 0; $i * $partSize -lt $bytes.Length; $i++) {
    $partPath = "$zipPath." + ($i + 1).ToString("000")
    $length = [Math]::Min($partSize, $bytes.Length - $i * $partSize)
    [System.IO.File]::WriteAllBytes($partPath, $bytes[($i * $partSize)..($i * $partSize + $length - 1)])
    $parts += [ordered]@{ url = "$BaseUrl/" + (Split-Path -Leaf $partPath); sha256 = (Get-Digest $partPath); size = $length }
  }
  Remove-Item $zipPath
  $manifest.package_url = ""
  $manifest.package_parts = $parts
} else {
  $manifest.package_url = "$BaseUrl/$name.zip"
}
$manifest | ConvertTo-Json -Depth 4 | Set-Content -Path (Join-Path $dist "update.json") -Encoding utf8
Write-Output "quillet: wrote $dist\update.json and the package $name"
