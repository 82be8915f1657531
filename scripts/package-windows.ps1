# Cuts a Windows release from a Visual Studio build (preset windows-msvc),
# the same package and manifest as scripts/package.sh:
#   powershell -File scripts/package-windows.ps1 -Version 4.0.1 [-PartMiB 50] [-BaseUrl URL]
# Needs the build, windeployqt from the Qt that vcpkg built, and PowerShell 5.
param(
  [Parameter(Mandatory = $true)][string]$Version,
  [int]$PartMiB = 0,
  [string]$BaseUrl = ""
)
$ErrorActionPreference = "Stop"
$root = Split-Path -Parent $PSScriptRoot
$build = if ($env:QUILLET_BUILD_DIR) { $env:QUILLET_BUILD_DIR } else { Join-Path $root "build-msvc" }
$dist = if ($env:QUILLET_DIST_DIR) { $env:QUILLET_DIST_DIR } else { Join-Path $root "dist" }
$Version = $Version.TrimStart("v")
if (-not $BaseUrl) { $BaseUrl = "https://code.quillet.example/quillet/quillet/releases/download/v$Version" }
$name = "Quillet-$Version-windows-x64"

$stage = Join-Path ([System.IO.Path]::GetTempPath()) ("qlt-package-" + [guid]::NewGuid())
$top = Join-Path $stage "Quillet-$Version"
cmake --install $build --config RelWithDebInfo --prefix $top
if ($LASTEXITCODE -ne 0) { throw "cmake --install failed" }
# Qt's DLLs and plugins beside the window (QLTUpdater.exe needs none).
$deploy = Get-Command windeployqt.exe -ErrorAction SilentlyContinue
if (-not $deploy) { throw "windeployqt.exe is not on PATH (vcpkg's tools\qt5\bin)" }
& $deploy.Source --release --no-translations --no-compiler-runtime (Join-Path $top "quillet.exe")
if ($LASTEXITCODE -ne 0) { throw "windeployqt failed" }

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
