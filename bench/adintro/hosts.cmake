# Benchmarks of the window and pixel terminal hosts, included from bench/adintro:
#   host_frame_bench   per-frame cost of the window picture and the pixel terminal encoding,
#                      bytes per present (Google Benchmark)
#   host_pacing        passes per second and wake error of the retrace clock (60 s default)
#   terminal_pacing    passes per second of the real pixel terminal host on a pseudo-terminal
#                      read at a fixed rate (150 KB/s default), and the frames that reached it
#   host_window_cpu.sh CPU use of the intro in a 640x480 window under Xvfb (10 s default):
#                      bench/adintro/host_window_cpu.sh $<TARGET_FILE:adintro>
find_package(benchmark REQUIRED)
if(TARGET adintro_logic AND TARGET tavik_pixel_terminal)
  add_executable(host_frame_bench ${CMAKE_CURRENT_LIST_DIR}/host_frame_bench.cpp)
  target_include_directories(host_frame_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(host_frame_bench PRIVATE
    adintro_logic tavik_headless tavik_pixel_terminal benchmark::benchmark)
  if(TARGET tavik_window)
    target_link_libraries(host_frame_bench PRIVATE tavik_window)
  endif()

  add_executable(host_pacing ${CMAKE_CURRENT_LIST_DIR}/host_pacing.cpp)
  target_link_libraries(host_pacing PRIVATE adintro_logic tavik_kit)

  add_executable(terminal_pacing ${CMAKE_CURRENT_LIST_DIR}/terminal_pacing.cpp)
  target_link_libraries(terminal_pacing PRIVATE adintro_logic tavik_pixel_terminal util)
endif()
